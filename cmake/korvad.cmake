# Helpers shared by every subsystem's CMakeLists.txt.
# Includes are written from the repository root: #include "engine/base/zstring.h".

# korvad_library(<name> SOURCES <files...> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
function(korvad_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# korvad_test(<name> SOURCES <files...> DEPS <targets...> [TIMEOUT <s>])
# The shared main (tests/support/testmain.cpp) makes every test headless.
# Fixtures are found through tests/support/testsupport.h (KORVAD_SOURCE_DIR also given).
function(korvad_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # line tables are enough for a test's backtrace; full debug information of the test sources
  # costs more compile and link time than the tests take to run
  target_compile_options(${name} PRIVATE -g1)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} korvad_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE KORVAD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# korvad_bench(<name> SOURCES <files...> DEPS <targets...>)
function(korvad_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE KORVAD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
