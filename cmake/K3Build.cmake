# Shared build settings and the helpers every subsystem uses.

# Warnings for our own code; third-party code keeps its own settings.
function(k3_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unknown-pragmas)
endfunction()

# A library of one subsystem: add_k3_library(name SOURCES... DEPS...) makes the target
# k3_<name>, used as k3::<name>.
function(add_k3_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(k3_${name} STATIC ${ARG_SOURCES})
  add_library(k3::${name} ALIAS k3_${name})
  target_include_directories(k3_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(k3_${name} PUBLIC ${ARG_DEPS})
  k3_warnings(k3_${name})
endfunction()

# GoogleTest: the system package natively; the Debian source tree in the cross builds,
# compiled with the cross compiler so the same tests run under Wine.
macro(k3_setup_googletest)
  if(CMAKE_CROSSCOMPILING)
    set(K3_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${K3_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # GoogleTest 1.11 and later name their targets GTest::... themselves.
    if(NOT TARGET GTest::gtest_main)
      add_library(GTest::gtest_main ALIAS gtest_main)
      add_library(GTest::gmock ALIAS gmock)
    endif()
  else()
    find_package(GTest REQUIRED)
  endif()
endmacro()

# One test program per module: add_k3_test(name SOURCES... DEPS...)
# In the cross builds CMAKE_CROSSCOMPILING_EMULATOR makes CTest run it under Wine.
function(add_k3_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} k3::test_support GTest::gtest_main GTest::gmock)
  k3_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS unit)
endfunction()

# nlohmann/json, header-only.  Its headers are copied into the build tree so that the cross
# builds see that library alone, never the Linux system include folder.
function(k3_setup_json)
  set(source /usr/include/nlohmann)
  if(NOT EXISTS ${source}/json.hpp)
    message(FATAL_ERROR "nlohmann/json not found: apt-get install nlohmann-json3-dev")
  endif()
  set(include ${CMAKE_BINARY_DIR}/third_party/include)
  file(COPY ${source} DESTINATION ${include})
  add_library(k3_json INTERFACE)
  add_library(k3::json ALIAS k3_json)
  target_include_directories(k3_json SYSTEM INTERFACE ${include})
endfunction()
