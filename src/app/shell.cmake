# The desktop program: entry, single instance, startup sequence, message boxes and modal
# dialogs, the link to the menus (library gdshell, executable glyphdock).

# The page offered for download when Default.db is missing.
set(GLYPHDOCK_DOWNLOAD_PAGE "https://glyphdock.org/download" CACHE STRING
    "Web page (http or https) offered when Default.db is missing")

add_library(gdshell STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/AppContext.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Application.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ModalWindows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SingleInstance.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StartupSequence.cpp
)
target_include_directories(gdshell PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(gdshell PUBLIC gdappcore gdsettingswin gdlang_qt gdplatform gdstore Qt6::Widgets)
target_compile_definitions(gdshell PRIVATE "GLYPHDOCK_DOWNLOAD_PAGE=\"${GLYPHDOCK_DOWNLOAD_PAGE}\"")

# The menus are configured after this folder, so their presence is told by their CMakeLists.txt.
# Without them the program gets a plain stand-in bar.
if(EXISTS ${PROJECT_SOURCE_DIR}/src/menu/CMakeLists.txt)
  target_sources(gdshell PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/MenuLinkMenus.cpp)
  target_link_libraries(gdshell PUBLIC gdmenu)
else()
  target_sources(gdshell PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/MenuLinkStandIn.cpp)
endif()

add_executable(glyphdock ${CMAKE_CURRENT_SOURCE_DIR}/Main.cpp)
target_link_libraries(glyphdock PRIVATE gdshell)
