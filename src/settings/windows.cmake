# The windows of this folder: the progress window and the login dialog (library gdsettingswin).
add_library(gdsettingswin STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/ProgressWindow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LoginDialog.cpp
)
target_include_directories(gdsettingswin PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(gdsettingswin PUBLIC gdlang_qt gdstore Qt6::Widgets)
