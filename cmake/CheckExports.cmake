# Checks the dynamic symbols a module defines, so that a module keeps
# exporting its interface and nothing else.
#
#   cmake -DNM=<nm> -DMODULE=<file> -DEXACTLY=<a;b;...> -P CheckExports.cmake
#   cmake -DNM=<nm> -DMODULE=<file> -DMATCHING=<regex> -P CheckExports.cmake
#
# EXACTLY: the defined names must be these, no more, no fewer. MATCHING:
# every defined name must match the expression, and there must be at least
# one.

cmake_minimum_required(VERSION 3.25)

foreach(required NM MODULE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CheckExports: ${required} is not set")
  endif()
endforeach()

execute_process(COMMAND ${NM} -D --defined-only -P ${MODULE}
  OUTPUT_VARIABLE listing ERROR_VARIABLE problem RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "CheckExports: ${NM} failed on ${MODULE}: ${problem}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(names)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+) ")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT names)
list(LENGTH names count)

set(unexpected)
set(missing)
if(DEFINED EXACTLY)
  foreach(name IN LISTS names)
    if(NOT name IN_LIST EXACTLY)
      list(APPEND unexpected "${name}")
    endif()
  endforeach()
  foreach(name IN LISTS EXACTLY)
    if(NOT name IN_LIST names)
      list(APPEND missing "${name}")
    endif()
  endforeach()
elseif(DEFINED MATCHING)
  foreach(name IN LISTS names)
    if(NOT name MATCHES "${MATCHING}")
      list(APPEND unexpected "${name}")
    endif()
  endforeach()
  if(count EQUAL 0)
    list(APPEND missing "<any name matching ${MATCHING}>")
  endif()
else()
  message(FATAL_ERROR "CheckExports: set EXACTLY or MATCHING")
endif()

if(unexpected OR missing)
  list(LENGTH unexpected extra)
  string(REPLACE ";" "\n  " unexpectedText "${unexpected}")
  string(REPLACE ";" "\n  " missingText "${missing}")
  message(FATAL_ERROR "${MODULE} exports ${count} names; ${extra} not in its interface:\n  ${unexpectedText}\n"
                      "missing from its interface:\n  ${missingText}")
endif()
message(STATUS "${MODULE}: ${count} exports, all in its interface")
