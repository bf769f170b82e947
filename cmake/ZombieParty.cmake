# Shared build helpers: warnings, sanitizers, and one-line test and benchmark targets.

add_library(zp_options INTERFACE)
set(ZP_WARNING_FLAGS -Wall -Wextra)
# g++ 12's standard library trips its own -Wrestrict at -O3 on plain string concatenation (GCC bug 105329), in
# whichever file the optimiser happens to inline it; the warning is off for that compiler only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ZP_WARNING_FLAGS -Wno-restrict)
endif()
target_compile_options(zp_options INTERFACE ${ZP_WARNING_FLAGS})
if(ZP_WERROR)
  target_compile_options(zp_options INTERFACE -Werror)
endif()
target_include_directories(zp_options INTERFACE ${PROJECT_SOURCE_DIR})
# Every test program links the whole game; uncompressed debug information made each one ~185 MB.
target_link_options(zp_options INTERFACE -Wl,--compress-debug-sections=zlib)
if(ZP_SANITIZE)
  target_compile_options(zp_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(zp_options INTERFACE -fsanitize=address,undefined)
endif()

# Adds every subfolder of DIR that has a CMakeLists.txt, in name order.
function(zp_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# zp_library(NAME SOURCES... [LIBS ...]) : a static library with the project's options.
function(zp_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC zp_options ${ARG_LIBS})
endfunction()

# zp_engine_module(NAME SOURCES... [LIBS ...]) : one engine module; the umbrella target `engine` links them all.
function(zp_engine_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  zp_library(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY ZP_ENGINE_MODULES ${name})
endfunction()

# zp_test(NAME [REAL_DEVICES] [TEST_PREFIX P] SOURCES... [LIBS ...]) : a GoogleTest executable registered with
# CTest, its tests named P<Suite>.<Test>.
# REAL_DEVICES: the tests open GL or sound devices (see tests/support/TestMain.cpp for what that changes).
function(zp_test name)
  cmake_parse_arguments(ARG "REAL_DEVICES" "TEST_PREFIX" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${name} PRIVATE zp_options ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE ZP_SOURCE_DIR_PATH="${PROJECT_SOURCE_DIR}")
  if(ARG_REAL_DEVICES AND ZP_SANITIZE)
    target_compile_definitions(${name} PRIVATE ZP_REAL_DEVICE_TESTS)
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       TEST_PREFIX "${ARG_TEST_PREFIX}")
endfunction()

# zp_bench(NAME SOURCES... [LIBS ...]) : a Google Benchmark executable (run by scripts/bench).
function(zp_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zp_options ${ARG_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY ZP_BENCHMARKS ${name})
endfunction()
