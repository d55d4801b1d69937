# Text conversions and the input stage, without Qt.
if(NOT TARGET GTest::gtest_main)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

add_executable(test_convert ${CMAKE_CURRENT_LIST_DIR}/test_convert.cpp)
target_link_libraries(test_convert PRIVATE conversions GTest::gtest_main)

# A German locale (comma radix) compiled into the build tree, so that the
# test of the process locale being ignored runs without one installed.
find_program(LOCALEDEF localedef)
if(LOCALEDEF)
  set(comma_locales ${CMAKE_CURRENT_BINARY_DIR}/locales)
  file(MAKE_DIRECTORY ${comma_locales})
  add_test(NAME make_comma_locale
           COMMAND ${LOCALEDEF} -i de_DE -f UTF-8 ${comma_locales}/de_DE.UTF-8)
  set_tests_properties(make_comma_locale PROPERTIES FIXTURES_SETUP comma_locale)
  gtest_discover_tests(test_convert PROPERTIES ENVIRONMENT LOCPATH=${comma_locales}
                       FIXTURES_REQUIRED comma_locale)
else()
  gtest_discover_tests(test_convert)
endif()
