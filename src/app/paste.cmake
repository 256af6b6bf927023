# Tray icon and the Exit command (library gdtray), and the link of clipboard history, paste
# actions and right-button popup to the running program (PasteLink, part of gdshell). Included
# by this folder's CMakeLists.txt after shell.cmake, so gdshell exists here; gdpaste and gdmenu
# are defined by folders configured later, and their names are resolved when the build is
# generated.
add_library(gdtray STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TrayIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExitSteps.cpp
)
target_include_directories(gdtray PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(gdtray PUBLIC gdstore Qt6::Widgets)

# The link needs the program's context (the shell), the menus' host and the paste layer; the
# shell's Application builds on it.
if(TARGET gdshell)
  target_sources(gdshell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PasteLink.cpp)
  target_link_libraries(gdshell PUBLIC gdtray gdpaste)
endif()
