# Qt Test programs for the distribution window and its picture, run on the
# offscreen platform. Included from tests/CMakeLists.txt; paths are relative
# to this file.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test Widgets Svg)

foreach(name tst_distribution_window tst_density_plot)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(${name} PRIVATE distribution Qt6::Test Qt6::Svg)
  target_compile_definitions(${name} PRIVATE CHISQUARE_REFERENCE_DIR="${CHISQUARE_REFERENCE_DIR}"
    CHISQUARE_WINDOW_CASES="${CMAKE_CURRENT_LIST_DIR}/window_cases.tsv"
    CHISQUARE_WINDOW_ANSWERS="${CMAKE_CURRENT_LIST_DIR}/window_answers.tsv")
  add_test(NAME distribution.${name} COMMAND ${name})
  set_tests_properties(distribution.${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=;LC_NUMERIC=;LANG=C.UTF-8" TIMEOUT 120)
endforeach()

# Qt's own translations under a Japanese locale (the locale need not be
# generated: Qt reads the name from the environment).
add_executable(tst_qt_translations ${CMAKE_CURRENT_LIST_DIR}/tst_qt_translations.cpp)
set_target_properties(tst_qt_translations PROPERTIES AUTOMOC ON)
target_link_libraries(tst_qt_translations PRIVATE window Qt6::Test Qt6::Widgets)
add_test(NAME distribution.tst_qt_translations COMMAND tst_qt_translations)
set_tests_properties(distribution.tst_qt_translations PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=;LC_MESSAGES=;LANGUAGE=;LANG=ja_JP.UTF-8" TIMEOUT 60)

# The tab of tests from counts, against R's and the exact tables.
add_executable(tst_test_panel ${CMAKE_CURRENT_LIST_DIR}/tst_test_panel.cpp)
set_target_properties(tst_test_panel PROPERTIES AUTOMOC ON)
target_link_libraries(tst_test_panel PRIVATE distribution Qt6::Test)
target_compile_definitions(tst_test_panel PRIVATE CHISQUARE_REFERENCE_DIR="${CHISQUARE_REFERENCE_DIR}")
add_test(NAME distribution.tst_test_panel COMMAND tst_test_panel)
set_tests_properties(distribution.tst_test_panel PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=;LC_NUMERIC=;LANG=C.UTF-8" TIMEOUT 120)
