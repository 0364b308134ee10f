# Helpers that keep every folder's CMakeLists.txt to a few lines.
# Sources are collected from the folder (and from the extra folders named),
# so adding a class never needs an edit here.

# The standard headers nearly every source includes, and the formatting library
# that the logging macros expand to, parsed once per target instead of once per
# source (about 40% of a source's compile time). Only system headers go here: a
# header of ours would make every source of the target rebuild when it changes.
set(KESTRIN_PRECOMPILED_HEADERS
  <algorithm> <any> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdlib> <cstring>
  <filesystem> <functional> <map> <memory> <mutex> <optional> <set> <span>
  <string> <string_view> <thread> <utility> <vector>
  <fmt/format.h>)
# A unity batch parses these headers once for all its sources already: a
# precompiled header then costs more to build (once per target) than it saves.
if(KESTRIN_UNITY)
  set(KESTRIN_PRECOMPILE_DEFAULT OFF)
else()
  set(KESTRIN_PRECOMPILE_DEFAULT ON)
endif()
option(KESTRIN_PRECOMPILE "Precompile the common standard headers of each target" ${KESTRIN_PRECOMPILE_DEFAULT})

# kestrin_precompile(<target> [HEADERS <header>...])
function(kestrin_precompile target)
  cmake_parse_arguments(K "" "" "HEADERS" ${ARGN})
  if(NOT KESTRIN_PRECOMPILE)
    return()
  endif()
  set(headers ${KESTRIN_PRECOMPILED_HEADERS} ${K_HEADERS})
  # Every source of ours is C++.
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# kestrin_optimize_in_debug(<source>...)
# Pure computations that the tests run many times over (key derivation, image
# filters) are compiled optimised in the Debug build too: unoptimised and
# sanitized they took most of the suite's time. The sanitizers still check
# them. Each is compiled on its own, outside the unity batches, so that the
# option applies to it alone. Call it in the folder that creates the target.
function(kestrin_optimize_in_debug)
  set_source_files_properties(${ARGN} PROPERTIES
    COMPILE_OPTIONS "$<$<CONFIG:Debug>:-O2>"
    SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# kestrin_library(NAME <target> DIRS <dir>... [DEPS <target>...] [EXCLUDE <source>...] [SHARED])
# EXCLUDE leaves out sources of the folders (paths relative to the current
# source folder) that another target builds. SHARED libraries are linked into
# the programs instead where KESTRIN_STATIC_LIBRARIES is on.
function(kestrin_library)
  cmake_parse_arguments(K "SHARED" "NAME" "DIRS;DEPS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS K_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  foreach(excluded IN LISTS K_EXCLUDE)
    get_filename_component(excluded ${excluded} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(REMOVE_ITEM sources ${excluded})
  endforeach()
  if(NOT sources)
    # A folder whose classes are still to come: keep the target so that the
    # ones depending on it build.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${K_NAME}_empty.cpp)
    file(WRITE ${stub} "namespace { [[maybe_unused]] int ${K_NAME}_empty = 0; }\n")
    list(APPEND sources ${stub})
  endif()
  if(K_SHARED AND NOT KESTRIN_STATIC_LIBRARIES)
    add_library(${K_NAME} SHARED ${sources})
  else()
    add_library(${K_NAME} STATIC ${sources})
  endif()
  kestrin_include_root(${K_NAME} ${K_DIRS})
  target_include_directories(${K_NAME} PUBLIC ${CMAKE_BINARY_DIR}/include/${K_NAME})
  target_link_libraries(${K_NAME} PUBLIC ${K_DEPS})
  kestrin_precompile(${K_NAME})
endfunction()

# kestrin_include_root(<name> <dir>...)
# Makes include/<name> in the build folder hold a link to each folder named
# (relative to the current source folder), under its path from src/ for the
# app's folders ("items/ItemICFactory.h") or from the checkout for the others
# ("platform/uikit/UIView.h"). A library's public include root is its own
# folders only: a source sees the headers of the libraries it links and no
# others, so an include across the layering rule fails to compile.
function(kestrin_include_root name)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  set(relatives)
  foreach(dir IN LISTS ARGN)
    get_filename_component(absolute ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/src ${absolute})
    if(relative MATCHES "^\\.\\.")
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${absolute})
    endif()
    list(APPEND relatives ${relative})
    set(absolute_of_${relative} ${absolute})
  endforeach()
  # A parent folder's link already shows its subfolders.
  list(SORT relatives)
  set(linked)
  foreach(relative IN LISTS relatives)
    set(covered FALSE)
    foreach(parent IN LISTS linked)
      if(relative STREQUAL parent OR relative MATCHES "^${parent}/")
        set(covered TRUE)
      endif()
    endforeach()
    if(covered)
      continue()
    endif()
    list(APPEND linked ${relative})
    if(relative MATCHES "/")
      get_filename_component(parent_folder ${root}/${relative} DIRECTORY)
      file(MAKE_DIRECTORY ${parent_folder})
    endif()
    set(source ${absolute_of_${relative}})
    set(current)
    if(IS_SYMLINK ${root}/${relative})
      file(READ_SYMLINK ${root}/${relative} current)
    endif()
    if(NOT current STREQUAL source)
      file(CREATE_LINK ${source} ${root}/${relative} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# kestrin_test(NAME <target> DIRS <dir>... DEPS <target>...)
# One test executable per folder; every case is registered with CTest on its own
# so that `ctest -j` spreads them over the cores.
function(kestrin_test)
  cmake_parse_arguments(K "" "NAME" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS K_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${K_NAME} ${sources})
  # Tests include their fixtures as "tests/<folder>/<file>.h".
  target_include_directories(${K_NAME} PRIVATE ${CMAKE_BINARY_DIR}/include/tests)
  target_link_libraries(${K_NAME} PRIVATE ${K_DEPS} kestrin_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  kestrin_precompile(${K_NAME} HEADERS <gtest/gtest.h>)
  kestrin_discover_test_cases(${K_NAME} "KESTRIN_RESOURCES=${KESTRIN_RESOURCE_DIR}")
endfunction()

# Starting a sanitized test program costs about a second, more than most cases
# take; the cases of a program run in blocks of this many per process, and CTest
# still lists, runs and reports every case by name (tests/shard-runner).
set(KESTRIN_CASES_PER_PROCESS 25 CACHE STRING "Test cases run in one test process")
set(KESTRIN_SHARD_RUNNER ${CMAKE_SOURCE_DIR}/tests/shard-runner)

# kestrin_discover_test_cases(<target> <environment>...)
# After each build of the program, its cases are listed and the CTest file of
# its shards and cases is written; CTest includes it when it runs.
function(kestrin_discover_test_cases target)
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_cases.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${KESTRIN_SHARD_RUNNER} discover $<TARGET_FILE:${target}> ${ctest_file}
            ${CMAKE_CURRENT_BINARY_DIR}/test-results ${KESTRIN_CASES_PER_PROCESS} 900 ${ARGN}
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nelse()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# kestrin_bench(NAME <target> SOURCES <file>... DEPS <target>...)
function(kestrin_bench)
  cmake_parse_arguments(K "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${K_NAME} ${K_SOURCES})
  # The programs' shared helpers are included as "bench/<file>.h".
  kestrin_include_root(bench ${CMAKE_SOURCE_DIR}/bench)
  target_include_directories(${K_NAME} PRIVATE ${CMAKE_BINARY_DIR}/include/bench)
  target_link_libraries(${K_NAME} PRIVATE ${K_DEPS} benchmark::benchmark)
  kestrin_precompile(${K_NAME} HEADERS <benchmark/benchmark.h>)
  # The programs open the stores as the app does: the configuration store
  # needs its seed database, even in a tree that builds only the benchmarks.
  if(TARGET kestrin_seed_database)
    add_dependencies(${K_NAME} kestrin_seed_database)
  endif()
endfunction()

# kestrin_loaded_library(<target> <macro> <pkg-prefix> <name>): a library the
# target loads on first use rather than links. Its run-time name (the soname
# of the installed lib<name>.so, e.g. "libname.so.5") is read here and handed
# to the sources as the text macro <macro>, so that the program loads the
# version the headers it was built with belong to.
function(kestrin_loaded_library target macro prefix name)
  find_library(KESTRIN_${macro}_FILE NAMES ${name} HINTS ${${prefix}_LIBRARY_DIRS} NO_CACHE)
  if(NOT KESTRIN_${macro}_FILE)
    message(FATAL_ERROR "lib${name} is not installed: run scripts/setup")
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${KESTRIN_${macro}_FILE}
                  OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^\n ]+)" found "${dynamic}")
  if(failed OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "The run-time name of ${KESTRIN_${macro}_FILE} could not be read")
  endif()
  target_compile_definitions(${target} PRIVATE ${macro}="${CMAKE_MATCH_1}")
endfunction()

# kestrin_link_archive_if_static(<target> <pkg-prefix> <name>): links the
# target with the library lib<name> found by pkg_check_modules(<pkg-prefix>
# ... IMPORTED_TARGET): its static archive where our own libraries are linked
# into the programs (KESTRIN_STATIC_LIBRARIES; the archive must be built
# position-independent), so that a start does not load it; its shared library
# otherwise (an archive of that kind does not link into a shared library).
function(kestrin_link_archive_if_static target prefix name)
  if(NOT KESTRIN_STATIC_LIBRARIES)
    target_link_libraries(${target} PRIVATE PkgConfig::${prefix})
    return()
  endif()
  find_library(KESTRIN_${prefix}_ARCHIVE NAMES lib${name}.a HINTS ${${prefix}_LIBRARY_DIRS} NO_CACHE)
  if(NOT KESTRIN_${prefix}_ARCHIVE)
    message(FATAL_ERROR "lib${name}.a is not installed: run scripts/setup")
  endif()
  target_include_directories(${target} PRIVATE ${${prefix}_INCLUDE_DIRS})
  target_link_libraries(${target} PRIVATE ${KESTRIN_${prefix}_ARCHIVE})
endfunction()

# kestrin_compact_relocations(<target>): outside the Debug build, the
# program's relocations of its own addresses (tens of thousands: every
# pointer in its tables of functions and strings) are written packed, a few
# kilobytes instead of most of a megabyte for the loader to read at every
# start. The GNU linker writes them with the marker the C library needs to
# accept them (lld 14 cannot); a linker that does not know the option ignores
# it, and a C library without that marker makes the linker leave them as they are.
function(kestrin_compact_relocations target)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR KESTRIN_SANITIZE OR KESTRIN_FUZZ)
    return()
  endif()
  check_linker_flag(CXX "-fuse-ld=bfd;LINKER:-z,pack-relative-relocs" KESTRIN_HAS_PACKED_RELOCATIONS)
  if(KESTRIN_HAS_PACKED_RELOCATIONS)
    target_link_options(${target} PRIVATE -fuse-ld=bfd LINKER:-z,pack-relative-relocs)
  endif()
endfunction()
