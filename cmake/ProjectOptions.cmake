# Common compile settings and the helper that lets each area own its own
# CMakeLists.txt.

add_compile_options(-Wall -Wextra)

if(VIEWER_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# add_subdirectories_with_cmake(<dir>): adds <dir> itself when it has a
# CMakeLists.txt, otherwise every direct subfolder of <dir> that has one.
function(add_subdirectories_with_cmake dir)
  set(full ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  if(EXISTS ${full}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${full} ${full}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${full}/${child} AND EXISTS ${full}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# add_unit_test(<name> SOURCES ... LIBS ...): a GoogleTest executable whose
# cases are registered with CTest one by one.
function(add_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Parameterised cases are named by their row index: their values are long
  # byte dumps that would make the CTest lines unreadable.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 120)
endfunction()
