# End-to-end test of capture, paste, the right-button popup and Exit with real applications
# under a private Xvfb display (needs the glyphdock program).
get_property(gd_paste_e2e_added GLOBAL PROPERTY GD_PASTE_E2E_ADDED)
# Only a program whose startup joins the clipboard and installs the grab can pass it.
set(gd_paste_wired FALSE)
if(EXISTS ${PROJECT_SOURCE_DIR}/src/app/Application.cpp)
  file(STRINGS ${PROJECT_SOURCE_DIR}/src/app/Application.cpp gd_paste_link_lines REGEX "PasteLink")
  if(gd_paste_link_lines)
    set(gd_paste_wired TRUE)
  endif()
endif()
if(TARGET glyphdock AND TARGET gdtool AND gd_paste_wired AND NOT gd_paste_e2e_added)
  set_property(GLOBAL PROPERTY GD_PASTE_E2E_ADDED TRUE)
  add_test(NAME e2e.paste
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/paste_e2e.sh ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  set_tests_properties(e2e.paste PROPERTIES LABELS e2e TIMEOUT 600)
endif()
