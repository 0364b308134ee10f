# Helpers that keep every folder's CMakeLists.txt to a few lines.
# Sources are collected from the folder (and from the extra folders named),
# so adding a class never needs an edit here.

# kestrin_library(NAME <target> DIRS <dir>... [DEPS <target>...] [SHARED])
function(kestrin_library)
  cmake_parse_arguments(K "SHARED" "NAME" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS K_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # A folder whose classes are still to come: keep the target so that the
    # ones depending on it build.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${K_NAME}_empty.cpp)
    file(WRITE ${stub} "namespace { [[maybe_unused]] int ${K_NAME}_empty = 0; }\n")
    list(APPEND sources ${stub})
  endif()
  if(K_SHARED)
    add_library(${K_NAME} SHARED ${sources})
  else()
    add_library(${K_NAME} STATIC ${sources})
  endif()
  target_include_directories(${K_NAME} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${K_NAME} PUBLIC ${K_DEPS})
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
  target_link_libraries(${K_NAME} PRIVATE ${K_DEPS} kestrin_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${K_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "KESTRIN_RESOURCES=${KESTRIN_RESOURCE_DIR}")
endfunction()

# kestrin_bench(NAME <target> SOURCES <file>... DEPS <target>...)
function(kestrin_bench)
  cmake_parse_arguments(K "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${K_NAME} ${K_SOURCES})
  target_link_libraries(${K_NAME} PRIVATE ${K_DEPS} benchmark::benchmark)
endfunction()
