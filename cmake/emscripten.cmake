# Builds the WebAssembly module for node and the page for the browser with an installed
# Emscripten (Debian's emscripten package, or an emsdk whose emcc is on PATH):
#   cmake --preset web        (or -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake)
# Emscripten's own toolchain file does the work; this one finds it, and sets what its
# wrapper emcmake would set in a way the installed node takes.
find_program(CAVMAP_EMCC NAMES emcc REQUIRED)
find_program(CAVMAP_NODE NAMES node nodejs REQUIRED)

# emsdk keeps the toolchain file beside emcc; Debian keeps emcc in /usr/bin and the rest in
# /usr/share/emscripten. EMSCRIPTEN names the folder where neither holds.
get_filename_component(emcc_folder "${CAVMAP_EMCC}" REALPATH)
get_filename_component(emcc_folder "${emcc_folder}" DIRECTORY)
find_file(CAVMAP_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
          PATHS "$ENV{EMSCRIPTEN}" "${emcc_folder}" /usr/share/emscripten /usr/lib/emscripten
          PATH_SUFFIXES cmake/Modules/Platform NO_DEFAULT_PATH REQUIRED)

# The module's tests run under this node. emcmake would add --experimental-wasm-threads, a
# flag that node 20 refuses and that a module without threads does not need.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CAVMAP_NODE}" CACHE FILEPATH "Runs the node module")

include("${CAVMAP_EMSCRIPTEN_TOOLCHAIN}")

# emcc's JavaScript optimiser needs the acorn parser, which Debian installs where its node
# looks only when NODE_PATH says so: the link runs with it.
if(EXISTS /usr/share/nodejs/acorn)
  set(node_path /usr/share/nodejs)
  if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
    string(PREPEND node_path "$ENV{NODE_PATH}:")
  endif()
  set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${node_path}")
endif()
