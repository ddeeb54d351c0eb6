# Makes the page, one self-contained file, from its sources: the template cavmap.html with
# the style, the page's scripts and the worker's source (the module and worker.js) put in
# place of its @...@ marks.
#   cmake -DSOURCE_DIR=web -DMODULE=cavmap_worker_module.js -DVERSION=1.0.0
#         -DOUTPUT=cavmap.html -P assemble_page.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable IN ITEMS SOURCE_DIR MODULE VERSION OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "assemble_page.cmake needs -D${variable}=...")
  endif()
endforeach()

file(READ "${SOURCE_DIR}/cavmap.html" page)
file(READ "${SOURCE_DIR}/page.css" style)
file(READ "${MODULE}" module)
file(READ "${SOURCE_DIR}/worker.js" worker)
file(READ "${SOURCE_DIR}/map_picture.js" picture)
file(READ "${SOURCE_DIR}/page.js" script)

# Inside a script element the HTML parser looks for these and nothing else: a script that
# held one would end early or swallow the rest of the page.
foreach(part IN ITEMS module worker picture script)
  string(TOLOWER "${${part}}" lower)
  foreach(forbidden IN ITEMS "</script" "<!--" "<script")
    string(FIND "${lower}" "${forbidden}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "The ${part} script holds '${forbidden}', which cannot stand inside "
                          "the page's script element")
    endif()
  endforeach()
endforeach()

string(REPLACE "@PAGE_STYLE@" "${style}" page "${page}")
string(REPLACE "@WORKER_SOURCE@" "${module}\n${worker}" page "${page}")
string(REPLACE "@PAGE_SCRIPT@" "${picture}\n${script}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
