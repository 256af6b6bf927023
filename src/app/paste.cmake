# Tray icon and the Exit command (library gdtray), and the link of clipboard history, paste
# actions and right-button popup to the running program (PasteLink, part of gdshell). Included
# by this folder's CMakeLists.txt after shell.cmake; until it is, src/paste includes it.
if(NOT TARGET gdtray)
  add_library(gdtray STATIC
    ${CMAKE_CURRENT_LIST_DIR}/TrayIcon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExitSteps.cpp
  )
  target_include_directories(gdtray PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(gdtray PUBLIC gdstore Qt6::Widgets)

  # The link needs the program's context (the shell) and the menus' host.
  if(TARGET gdshell AND EXISTS ${PROJECT_SOURCE_DIR}/src/menu/CMakeLists.txt)
    target_sources(gdshell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PasteLink.cpp)
    target_link_libraries(gdshell PUBLIC gdtray gdpaste)
    target_compile_definitions(gdshell PUBLIC GLYPHDOCK_HAS_PASTE=1)
  endif()
endif()
