# The real program on a private X server, driven from outside as a user
# drives it (AT-SPI to find and read, XTEST to click and type). Included from
# tests/CMakeLists.txt when the window is built.
add_test(NAME e2e.calculate_as_user
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/calculate_as_user.py $<TARGET_FILE:chisquare>)
set_tests_properties(e2e.calculate_as_user PROPERTIES TIMEOUT 120)
add_test(NAME e2e.distribution_as_user
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/distribution_as_user.py $<TARGET_FILE:chisquare>)
set_tests_properties(e2e.distribution_as_user PROPERTIES TIMEOUT 60)
add_test(NAME e2e.test_tab_as_user
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/test_tab_as_user.py $<TARGET_FILE:chisquare>)
set_tests_properties(e2e.test_tab_as_user PROPERTIES TIMEOUT 60)
