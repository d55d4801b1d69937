# The command line run as a user runs it: the real program in a process of
# its own with no display, its output and exit status checked against the
# documented examples and the mpmath tables; and the start without
# arguments where no window can open. Included from tests/CMakeLists.txt
# when the program is built.
foreach(group arguments batch table window_start streams plot trust digits real_df log_forms
              near_midpoints huge_df)
  add_test(NAME cli.${group}
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/run_cli.py ${group}
            $<TARGET_FILE:chisquare> ${CHISQUARE_REFERENCE_DIR} ${PROJECT_VERSION})
  set_tests_properties(cli.${group} PROPERTIES TIMEOUT 120)
  # With the comma locale compiled into the build tree the C library reads
  # commas too, so the cases show that the conversions ignore it.
  if(LOCALEDEF)
    set_tests_properties(cli.${group} PROPERTIES ENVIRONMENT LOCPATH=${comma_locales}
                         FIXTURES_REQUIRED comma_locale)
  endif()
endforeach()

# The tests from counts (--test, --gof, --variance) against R's and the
# exact tables.
foreach(group reference report input refusals)
  add_test(NAME cli.test_commands.${group}
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/run_test_commands.py ${group}
            $<TARGET_FILE:chisquare> ${CHISQUARE_REFERENCE_DIR})
  set_tests_properties(cli.test_commands.${group} PROPERTIES TIMEOUT 120)
endforeach()
