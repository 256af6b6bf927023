# End-to-end test of the program's start and end: the missing seed file, first run and the bar,
# the single-instance beep, login, the damaged data file, and quitting.
if(TARGET glyphdock AND TARGET gdtool)
  add_test(NAME e2e.shell
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/shell_e2e.sh ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  set_tests_properties(e2e.shell PROPERTIES LABELS e2e TIMEOUT 300)
endif()
