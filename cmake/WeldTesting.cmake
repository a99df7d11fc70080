# weld_add_gtest(<name> SOURCES <files...> LIBS <targets...> [QT_APPLICATION]
#                [RESOURCE_LOCK <lock>] [TIMEOUT <s>])
#
# One GoogleTest executable; each of its test cases becomes a ctest test.
# QT_APPLICATION gives it a main that builds a QApplication first.
# Qt code runs under the offscreen platform (see test_environment.cpp). RESOURCE_LOCK serialises tests
# that share something fixed, such as the controller simulator's ports.
include(GoogleTest)
find_package(GTest REQUIRED)

add_library(weld_test_environment OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_environment.cpp)
target_compile_definitions(weld_test_environment PRIVATE
  WELD_DEFAULT_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
  WELD_DEFAULT_TEST_ARTIFACTS="${CMAKE_BINARY_DIR}/artifacts")
set_target_properties(weld_test_environment PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

add_library(weld_qt_test_main OBJECT ${CMAKE_CURRENT_LIST_DIR}/qt_test_main.cpp)
target_link_libraries(weld_qt_test_main PRIVATE Qt5::Widgets GTest::gtest)
set_target_properties(weld_qt_test_main PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

function(weld_add_gtest name)
  cmake_parse_arguments(ARG "QT_APPLICATION" "RESOURCE_LOCK;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:weld_test_environment>)
  if(ARG_QT_APPLICATION)
    # Linked before gtest_main, whose own main is then never pulled in.
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:weld_qt_test_main>)
    target_link_libraries(${name} PRIVATE Qt5::Widgets)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Shared test helpers: #include "support/...".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The environment (offscreen platform, WELD_BIN_DIR, WELD_TEST_ARTIFACTS) comes
  # from the linked test_environment object: test discovery drops list-valued
  # ENVIRONMENT properties.
  set(props TIMEOUT ${ARG_TIMEOUT})
  if(ARG_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
