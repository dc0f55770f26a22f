# Usage: cmake -DNM=<nm> -DLIBRARY=<seamLoss.so> -P check_exports.cmake
# The library's dynamic symbol table must define exactly the five functions.
set(expected compare_bases errorDetails errorDetails_interface seamLoss seamLoss_interface)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} -D --defined-only ${LIBRARY} failed (${rc})")
endif()

set(names "")
set(not_functions "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  # "<address> <type> <name>", the name possibly with a @version suffix.
  if(NOT line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) ([^ ]+)$")
    message(FATAL_ERROR "unexpected line from nm: '${line}'")
  endif()
  list(APPEND names "${CMAKE_MATCH_2}")
  if(NOT CMAKE_MATCH_1 STREQUAL "T")
    list(APPEND not_functions "${CMAKE_MATCH_2} (${CMAKE_MATCH_1})")
  endif()
endforeach()
list(SORT names)

if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported symbols:\n  ${names}\nexpected exactly:\n  ${expected}")
endif()
if(not_functions)
  message(FATAL_ERROR "exported, but not as functions in text: ${not_functions}")
endif()
message(STATUS "exports: ${names}")
