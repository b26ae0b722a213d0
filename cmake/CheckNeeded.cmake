# Checks the libraries a module asks the dynamic loader for at start, so that
# a library meant to be loaded on first use is not linked again by mistake.
#
#   cmake -DOBJDUMP=<objdump> -DMODULE=<file> -DREFUSED=<regex> -P CheckNeeded.cmake
#
# Fails when a needed library's name matches REFUSED, or when the module
# lists no needed library at all (the listing was not read).

cmake_minimum_required(VERSION 3.25)

foreach(required OBJDUMP MODULE REFUSED)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CheckNeeded: ${required} is not set")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${MODULE}
  OUTPUT_VARIABLE listing ERROR_VARIABLE problem RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "CheckNeeded: ${OBJDUMP} failed on ${MODULE}: ${problem}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(needed)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *NEEDED +([^ ]+)")
    list(APPEND needed "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT needed)
  message(FATAL_ERROR "CheckNeeded: ${MODULE} lists no needed library")
endif()

set(refused)
foreach(name IN LISTS needed)
  if(name MATCHES "${REFUSED}")
    list(APPEND refused "${name}")
  endif()
endforeach()
if(refused)
  message(FATAL_ERROR "${MODULE} is linked to ${refused}, which must be loaded on first use")
endif()
message(STATUS "${MODULE}: needs ${needed}")
