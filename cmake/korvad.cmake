# Helpers shared by every subsystem's CMakeLists.txt.
# Includes are written from the repository root: #include "engine/base/zstring.h".

# korvad_library(<name> SOURCES <files...> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
function(korvad_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY KORVAD_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# korvad_check_library_layers(): the project's libraries form layers. Stops the configure when
# their link lists hold a cycle (naming it) or name a project library that does not exist, and
# writes <build>/library-links.txt (name, archive, the project libraries it links) and
# <build>/library-sources.txt (name, then its sources from the repository root) for
# scripts/library-layers, which checks the symbols, the includes and the folders the same way.
function(korvad_check_library_layers)
  get_property(libs GLOBAL PROPERTY KORVAD_LIBRARIES)
  set(lines "")
  set(source_lines "")
  foreach(lib IN LISTS libs)
    get_target_property(dir ${lib} SOURCE_DIR)
    get_target_property(sources ${lib} SOURCES)
    set(files ${lib})
    foreach(src IN LISTS sources)
      if(NOT IS_ABSOLUTE ${src})
        set(src ${dir}/${src})
      endif()
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      list(APPEND files ${rel})
    endforeach()
    string(JOIN " " joined ${files})
    string(APPEND source_lines "${joined}\n")
    get_target_property(links ${lib} LINK_LIBRARIES)
    set(deps "")
    foreach(dep IN LISTS links)
      if(dep IN_LIST libs)
        list(APPEND deps ${dep})
      elseif(dep MATCHES "^(korvad|platform)_" AND NOT TARGET ${dep})
        # a name the check would pass over, and the linker would look for on the system
        message(FATAL_ERROR "${lib} links ${dep}, which is no library of the project")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES deps)
    set(deps_${lib} ${deps})
    string(JOIN " " joined ${lib} $<TARGET_FILE:${lib}> ${deps})
    string(APPEND lines "${joined}\n")
  endforeach()
  # Peel off the libraries that link nothing left; what remains lies on or above a cycle.
  set(left ${libs})
  set(peeled TRUE)
  while(peeled)
    set(peeled FALSE)
    set(next "")
    foreach(lib IN LISTS left)
      set(blocked FALSE)
      foreach(dep IN LISTS deps_${lib})
        if(dep IN_LIST left)
          set(blocked TRUE)
          break()
        endif()
      endforeach()
      if(blocked)
        list(APPEND next ${lib})
      else()
        set(peeled TRUE)
      endif()
    endforeach()
    set(left ${next})
  endwhile()
  if(left)
    # Every library left links another one left: follow those links until one comes back.
    list(GET left 0 lib)
    set(path "")
    while(NOT lib IN_LIST path)
      list(APPEND path ${lib})
      foreach(dep IN LISTS deps_${lib})
        if(dep IN_LIST left)
          set(lib ${dep})
          break()
        endif()
      endforeach()
    endwhile()
    list(FIND path ${lib} start)
    list(SUBLIST path ${start} -1 cycle)
    list(APPEND cycle ${lib})
    string(JOIN " -> " shown ${cycle})
    message(FATAL_ERROR "The libraries' link lists hold a cycle: ${shown}\n"
      "A library's DEPS never name a library that links it: merge the two, move the members to "
      "the library that owns the class, or make the call back a hook the program fills.")
  endif()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/library-links.txt CONTENT "${lines}")
  file(WRITE ${PROJECT_BINARY_DIR}/library-sources.txt "${source_lines}")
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
