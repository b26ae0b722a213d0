# add_fuzz_target(<name> SOURCES ... LIBS ... CORPUS <dir>)
#
# A fuzz target defines LLVMFuzzerTestOneInput. With VIEWER_BUILD_FUZZERS
# (clang) it becomes a libFuzzer binary with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the whole tree is instrumented. Otherwise
# it is linked with a small driver that replays every file of its seed
# corpus, registered as a test, so the corpus keeps guarding against
# regressions in every build.

set(VIEWER_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/FuzzReplayMain.cpp)

# In a fuzzing build every library carries the coverage and sanitizer
# instrumentation, so the fuzzers see and check the code they reach, not only
# their own file. The libFuzzer runtime itself is linked into fuzz targets
# alone (below).
if(VIEWER_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(VIEWER_BUILD_FUZZERS)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_sources(${name} PRIVATE ${VIEWER_FUZZ_REPLAY_MAIN})
    if(VIEWER_BUILD_TESTS AND F_CORPUS)
      add_test(NAME ${name}.corpus COMMAND ${name} ${F_CORPUS})
    endif()
  endif()
endfunction()
