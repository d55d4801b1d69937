# Text conversions and the input stage, without Qt.
if(NOT TARGET GTest::gtest_main)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

add_executable(test_convert ${CMAKE_CURRENT_LIST_DIR}/test_convert.cpp)
target_link_libraries(test_convert PRIVATE conversions GTest::gtest_main)
gtest_discover_tests(test_convert)
