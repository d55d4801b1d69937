# Properties of the text conversions over many generated values, without Qt.
if(NOT TARGET GTest::gtest_main)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

add_executable(test_convert_properties ${CMAKE_CURRENT_LIST_DIR}/test_convert_properties.cpp)
target_include_directories(test_convert_properties PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_convert_properties PRIVATE conversions GTest::gtest_main)
gtest_discover_tests(test_convert_properties)
