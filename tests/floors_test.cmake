# Checks that the folders of src/ read as floors: a file includes only headers of its own
# folder or of a folder on a lower floor, and every folder is on a floor and says its job in
# a README.md. Run as: cmake -DSRC=<repository>/src -P floors_test.cmake
#
# The floors, lowest first; folders on one floor (joined by a comma) never include each other.
set(floors
  "fill"
  "platform,json"
  "runtime"
  "console"
  "grid,map_layout"
  "reader,map"
  "record"
  "driver,check")

# A folder may be built in floors of its own, sub-folders ordered the same way: a file of one
# includes headers of its own sub-folder or of a lower one of its folder (and of lower
# folders), never of a sub-folder beside or above its own.
set(inner_floors_check
  "numerics"
  "inputs"
  "sections"
  "report"
  "command")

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

# The inner floors: every sub-folder on one and saying its job; no file directly in a folder
# that has floors; includes within the folder go down its floors.
foreach(outer IN ITEMS check)
  set(level 0)
  set(inner_text "")
  foreach(inner IN LISTS inner_floors_${outer})
    set(inner_floor_of_${outer}_${inner} ${level})
    math(EXPR level "${level} + 1")
    if(inner_text)
      string(APPEND inner_text " < ")
    endif()
    string(APPEND inner_text "${inner}")
  endforeach()
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${SRC}/${outer}" "${SRC}/${outer}/*")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${SRC}/${outer}/${entry}")
      if(NOT DEFINED inner_floor_of_${outer}_${entry})
        list(APPEND faults "src/${outer}/${entry}/ is on none of src/${outer}/'s floors (${inner_text})")
      elseif(NOT EXISTS "${SRC}/${outer}/${entry}/README.md")
        list(APPEND faults "src/${outer}/${entry}/ has no README.md saying its job")
      endif()
    elseif(entry MATCHES "\\.(h|cpp)$")
      list(APPEND faults "src/${outer}/${entry} lies on none of src/${outer}/'s floors (${inner_text})")
    endif()
  endforeach()
  file(GLOB_RECURSE files RELATIVE "${SRC}/${outer}" "${SRC}/${outer}/*.h" "${SRC}/${outer}/*.cpp")
  foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" inner "${file}")
    if(NOT DEFINED inner_floor_of_${outer}_${inner})
      continue()  # reported above
    endif()
    file(STRINGS "${SRC}/${outer}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${outer}/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"${outer}/([^\"]*)\".*$" "\\1" path "${line}")
      if(NOT path MATCHES "/")
        list(APPEND faults "src/${outer}/${file} includes ${outer}/${path}, which is on none of its floors")
        continue()
      endif()
      string(REGEX REPLACE "/.*$" "" included "${path}")
      if(included STREQUAL inner)
        continue()
      endif()
      if(NOT DEFINED inner_floor_of_${outer}_${included})
        list(APPEND faults "src/${outer}/${file} includes ${outer}/${included}/, which is on none of its floors")
      elseif(NOT inner_floor_of_${outer}_${included} LESS inner_floor_of_${outer}_${inner})
        list(APPEND faults "src/${outer}/${file} (floor ${inner}) includes ${outer}/${included}/, which is not below it (${inner_text})")
      endif()
    endforeach()
  endforeach()
  string(APPEND floor_text "; ${outer}: ${inner_text}")
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The floors of src/ (lowest first: ${floor_text}) are broken:\n  ${text}")
endif()
message(STATUS "Every include of src/ goes down the floors: ${floor_text}")
