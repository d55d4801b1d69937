# Extreme inputs through the input stage and the whole calculation, without Qt.
if(NOT TARGET GTest::gtest_main)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

add_executable(test_extremes ${CMAKE_CURRENT_LIST_DIR}/test_extremes.cpp)
target_include_directories(test_extremes PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_extremes PRIVATE conversions numerics GTest::gtest_main)
target_compile_definitions(test_extremes PRIVATE CHISQUARE_REFERENCE_DIR="${CMAKE_CURRENT_LIST_DIR}")
gtest_discover_tests(test_extremes DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
