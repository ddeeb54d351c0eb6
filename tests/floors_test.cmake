# Checks that the folders of src/ read as floors: a file includes only headers of its own
# folder or of a folder on a lower floor, and every folder is on a floor and says its job in
# a README.md. Run as: cmake -DSRC=<repository>/src -P floors_test.cmake
#
# The floors, lowest first; folders on one floor (joined by a comma) never include each other.
set(floors
  "fill"
  "platform"
  "runtime"
  "console"
  "grid,map_layout"
  "reader,map"
  "record"
  "driver,check")

set(level 0)
foreach(floor IN LISTS floors)
  string(REPLACE "," ";" floor "${floor}")
  foreach(folder IN ITEMS ${floor})
    set(floor_of_${folder} ${level})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()
set(floor_text "")
foreach(floor IN LISTS floors)
  string(REPLACE "," " and " floor "${floor}")
  if(floor_text)
    string(APPEND floor_text " < ")
  endif()
  string(APPEND floor_text "${floor}")
endforeach()

set(faults "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE "${SRC}" "${SRC}/*")
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${SRC}/${folder}")
    continue()
  endif()
  if(NOT DEFINED floor_of_${folder})
    list(APPEND faults "src/${folder}/ is on no floor: add it to the list in tests/floors_test.cmake")
    continue()
  endif()
  if(NOT EXISTS "${SRC}/${folder}/README.md")
    list(APPEND faults "src/${folder}/ has no README.md saying its job")
  endif()
endforeach()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+/" folder "${file}")
  if(folder STREQUAL "")
    continue()  # main.cpp and the like stand above every floor
  endif()
  string(REGEX REPLACE "/$" "" folder "${folder}")
  if(NOT DEFINED floor_of_${folder})
    continue()  # reported above
  endif()
  file(STRINGS "${SRC}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^/\"]+)/.*$" "\\1" included "${line}")
    if(included STREQUAL folder)
      continue()
    endif()
    if(NOT DEFINED floor_of_${included})
      list(APPEND faults "src/${file} includes ${included}/, which is on no floor")
    elseif(NOT floor_of_${included} LESS floor_of_${folder})
      list(APPEND faults "src/${file} (floor ${folder}) includes ${included}/, which is not below it")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The floors of src/ (lowest first: ${floor_text}) are broken:\n  ${text}")
endif()
message(STATUS "Every include of src/ goes down the floors: ${floor_text}")
