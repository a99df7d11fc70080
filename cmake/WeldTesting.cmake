# weld_add_gtest(<name> SOURCES <files...> LIBS <targets...> [QT_APPLICATION]
#                [LOOPBACK_PORTS <lock>] [RESOURCE_LOCK <lock>] [TIMEOUT <s>]
#                [NOT_DISCOVERED])
#
# One GoogleTest executable; each of its test cases becomes a ctest test,
# labelled with the folder below tests/ that it lives in.
# QT_APPLICATION gives it a main that builds a QApplication first.
# Qt code runs under the offscreen platform (see test_environment.cpp).
# LOOPBACK_PORTS: the tests use fixed loopback ports (the simulator's,
# weld_agent's), which <lock> names; see weld_loopback_ports_lock below.
# RESOURCE_LOCK serialises tests that share anything else that is fixed.
# NOT_DISCOVERED builds the program and leaves its running to the caller.
include(GoogleTest)
find_package(GTest REQUIRED)

add_library(weld_test_environment OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_environment.cpp)
target_compile_definitions(weld_test_environment PRIVATE
  WELD_DEFAULT_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
  WELD_DEFAULT_TEST_ARTIFACTS="${CMAKE_BINARY_DIR}/artifacts")
set_target_properties(weld_test_environment PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

# Every test program keeps the logs of the programs its tests start
# (controller_sim, weld_agent, the pendant) for its failing tests only, in
# build/artifacts/logs/<test program>-<pid>/.
add_library(weld_failing_test_logs OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/failing_test_logs.cpp ${CMAKE_CURRENT_LIST_DIR}/failing_test_logs_entry.cpp)
target_link_libraries(weld_failing_test_logs PRIVATE GTest::gtest)
set_target_properties(weld_failing_test_logs PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

add_library(weld_qt_test_main OBJECT ${CMAKE_CURRENT_LIST_DIR}/qt_test_main.cpp)
target_link_libraries(weld_qt_test_main PRIVATE Qt5::Widgets GTest::gtest)
set_target_properties(weld_qt_test_main PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

# Tests on fixed loopback ports run side by side where the machine lets a
# process have a network namespace of its own (root, or user namespaces
# allowed): each of their programs moves into one as it starts (see
# own_network_entry.cpp). Elsewhere they take turns under a ctest lock.
add_library(weld_test_own_network OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/own_network.cpp ${CMAKE_CURRENT_LIST_DIR}/own_network_entry.cpp)
set_target_properties(weld_test_own_network PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

# The same code as the tests', built and run once here.
set(probe ${CMAKE_BINARY_DIR}/own_network_probe)
file(WRITE ${probe}/main.cpp "int main() { return 0; }\n")
try_run(own_network_run own_network_built ${probe}
  SOURCES ${probe}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/own_network.cpp ${CMAKE_CURRENT_LIST_DIR}/own_network_entry.cpp
  CMAKE_FLAGS -DCMAKE_CXX_STANDARD=17)
if(own_network_built AND own_network_run EQUAL 0)
  set(WELD_TESTS_OWN_NETWORK ON)
  message(STATUS "Tests on fixed loopback ports: each in a network namespace of its own")
else()
  set(WELD_TESTS_OWN_NETWORK OFF)
  message(STATUS "Tests on fixed loopback ports: one at a time (no network namespace of their own allowed here)")
endif()
unset(own_network_run CACHE)
unset(own_network_built CACHE)

# weld_loopback_ports_lock(<variable> <lock>)
#
# The test properties for a test of a program built with LOOPBACK_PORTS
# <lock>: none where it has a network of its own, else the lock.
function(weld_loopback_ports_lock variable lock)
  if(WELD_TESTS_OWN_NETWORK)
    set(${variable} "" PARENT_SCOPE)
  else()
    set(${variable} RESOURCE_LOCK ${lock} PARENT_SCOPE)
  endif()
endfunction()

function(weld_add_gtest name)
  cmake_parse_arguments(ARG "QT_APPLICATION;NOT_DISCOVERED" "LOOPBACK_PORTS;RESOURCE_LOCK;TIMEOUT" "SOURCES;LIBS"
    ${ARGN})
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:weld_test_environment>
    $<TARGET_OBJECTS:weld_failing_test_logs>)
  if(ARG_QT_APPLICATION)
    # Linked before gtest_main, whose own main is then never pulled in.
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:weld_qt_test_main>)
    target_link_libraries(${name} PRIVATE Qt5::Widgets)
  endif()
  if(ARG_LOOPBACK_PORTS AND WELD_TESTS_OWN_NETWORK)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:weld_test_own_network>)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Shared test helpers: #include "support/...".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The environment (offscreen platform, WELD_BIN_DIR, WELD_TEST_ARTIFACTS,
  # WELD_TEST_LOGS) comes from the linked test_environment object: test
  # discovery drops list-valued ENVIRONMENT properties.
  # Labelled by the tree the test covers (the first folder below tests/:
  # platform, weld, weld_agent, tools), so that a run can pick trees.
  file(RELATIVE_PATH tree ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" tree "${tree}")
  set(props TIMEOUT ${ARG_TIMEOUT} LABELS ${tree})
  if(ARG_LOOPBACK_PORTS)
    weld_loopback_ports_lock(lock ${ARG_LOOPBACK_PORTS})
    list(APPEND props ${lock})
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_NOT_DISCOVERED)
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# weld_discovered_tests_properties(<test list> <property> <value> [<property> <value>...])
#
# Sets properties of the tests that gtest_discover_tests(... TEST_LIST <test
# list>) finds, once ctest has found them (call it after that discovery).
# Unlike discovery's own PROPERTIES, a value here may be a list: several
# labels, several environment variables ("LANG=C.UTF-8;LC_ALL=").
function(weld_discovered_tests_properties list)
  if(ARGC LESS 3)
    message(FATAL_ERROR "weld_discovered_tests_properties(${list}): no property given")
  endif()
  set(properties "")
  math(EXPR last "${ARGC} - 1")
  foreach(index RANGE 1 ${last})
    string(APPEND properties " [==[${ARGV${index}}]==]")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${list}_properties.cmake)
  # A program not built yet has no list; discovery then adds a test that says so.
  file(WRITE ${file} "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES${properties})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# weld_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...> CORPUS <folder>
#                      [RESOURCE_LOCK <lock>])
#
# One fuzz target (a function of libFuzzer's form, LLVMFuzzerTestOneInput)
# linked with the replay-and-mutate driver in tests/support/fuzz, which needs
# no more than g++. ctest replays the corpus and mutates it for a few seconds
# with a fixed seed (labels: the tree, as for the tests, and fuzz); run it longer by
# hand with --seconds. Failing inputs land in build/artifacts/fuzz.
add_library(weld_fuzz_driver OBJECT
  ${PROJECT_SOURCE_DIR}/tests/support/fuzz/fuzz_main.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/fuzz/fuzz_mutator.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/fuzz/stall_watch.cpp)
target_include_directories(weld_fuzz_driver PRIVATE ${PROJECT_SOURCE_DIR}/tests)
set_target_properties(weld_fuzz_driver PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

function(weld_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS;RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:weld_fuzz_driver>)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES
    AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  file(RELATIVE_PATH tree ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" tree "${tree}")
  set(out ${CMAKE_BINARY_DIR}/artifacts/fuzz)
  file(MAKE_DIRECTORY ${out})
  add_test(NAME ${name}
    COMMAND ${name} --seconds 5 --seed 1 --stall-seconds 20 --out ${out} ${ARG_CORPUS})
  # Also labelled "fuzz", so that the sanitized run takes every target.
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS "${tree};fuzz")
  if(ARG_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
endfunction()
