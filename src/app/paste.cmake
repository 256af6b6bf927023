# Tray icon and the Exit command (library gdtray). Included by this folder's CMakeLists.txt;
# until it is, src/paste includes it.
if(NOT TARGET gdtray)
  add_library(gdtray STATIC
    ${CMAKE_CURRENT_LIST_DIR}/TrayIcon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExitSteps.cpp
  )
  target_include_directories(gdtray PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(gdtray PUBLIC gdstore Qt6::Widgets)
endif()
