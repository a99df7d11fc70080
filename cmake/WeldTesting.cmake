# weld_add_gtest(<name> SOURCES <files...> LIBS <targets...> [RESOURCE_LOCK <lock>] [TIMEOUT <s>])
#
# One GoogleTest executable; each of its test cases becomes a ctest test.
# Qt code runs under the offscreen platform. RESOURCE_LOCK serialises tests
# that share something fixed, such as the controller simulator's ports.
include(GoogleTest)
find_package(GTest REQUIRED)

function(weld_add_gtest name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen;WELD_BIN_DIR=${CMAKE_BINARY_DIR}/bin;WELD_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts"
            TIMEOUT ${ARG_TIMEOUT})
  if(ARG_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
