# Qt Test programs for the window layer, run on the offscreen platform.
# Included from tests/CMakeLists.txt; paths are relative to this file.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test Widgets)

foreach(name tst_app tst_form1)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE window Qt6::Test)
  add_test(NAME window.${name} COMMAND ${name})
  set_tests_properties(window.${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()

# The decimal separator comes from the system's locale settings, which Qt
# reads from LC_ALL, LC_NUMERIC and LANG in that order.
foreach(variant
    "C|.|LC_ALL=;LC_NUMERIC=;LANG="
    "ja_JP|.|LC_ALL=;LC_NUMERIC=;LANG=ja_JP.UTF-8"
    "de_DE|,|LC_ALL=;LC_NUMERIC=;LANG=de_DE.UTF-8"
    "LC_NUMERIC_over_LANG|,|LC_ALL=;LC_NUMERIC=de_DE.UTF-8;LANG=ja_JP.UTF-8"
    "LC_ALL_over_LC_NUMERIC|.|LC_ALL=ja_JP.UTF-8;LC_NUMERIC=de_DE.UTF-8;LANG=de_DE.UTF-8")
  string(REPLACE "|" ";" parts "${variant}")
  list(GET parts 0 tag)
  list(GET parts 1 sep)
  list(SUBLIST parts 2 -1 env)
  add_test(NAME window.decimal_separator.${tag} COMMAND tst_app system_decimal_separator)
  set_tests_properties(window.decimal_separator.${tag} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;EXPECT_DECIMAL_SEPARATOR=${sep};${env}")
endforeach()
