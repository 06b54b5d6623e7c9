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

# The compile flags every test program shares with the precompiled test header; they must agree
# for the compiler to take the header.
function(korvad_test_flags name)
  # The test sources only drive the libraries, which keep their own optimisation: -O1 and line
  # tables (enough for a backtrace) cost far less compile time than -O2 and full debug information.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1> -g1)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE KORVAD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(CCACHE_PROGRAM)
    # ccache caches compiles that use a precompiled header only with this sloppiness
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CCACHE_PROGRAM}")
  endif()
endfunction()

# korvad_test_pch(): gtest and gmock precompiled once, for every test program to reuse.
function(korvad_test_pch)
  set(src ${PROJECT_BINARY_DIR}/korvad_test_pch.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "")
  endif()
  add_library(korvad_test_pch OBJECT ${src})
  korvad_test_flags(korvad_test_pch)
  target_precompile_headers(korvad_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <filesystem>)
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
  korvad_test_flags(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} korvad_testsupport)
  target_precompile_headers(${name} REUSE_FROM korvad_test_pch)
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
