# End-to-end test that the bar and its menus leave the keyboard with the user's application
# (FeatherPad): label click, hint, clicks inside the menus, and the outside press that closes them.
if(TARGET glyphdock AND TARGET gdtool)
  add_test(NAME e2e.menu_focus
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/menu_focus_e2e.sh ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  set_tests_properties(e2e.menu_focus PROPERTIES LABELS e2e TIMEOUT 300)
endif()
