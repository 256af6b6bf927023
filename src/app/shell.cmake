# The desktop program: entry, single instance, startup sequence, message boxes and modal
# dialogs, the link to the menus (library gdshell, executable glyphdock).

# The page offered for download when Default.db is missing.
set(GLYPHDOCK_DOWNLOAD_PAGE "https://glyphdock.org/download" CACHE STRING
    "Web page (http or https) offered when Default.db is missing")

add_library(gdshell STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/AppContext.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Application.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MenuLinkMenus.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ModalWindows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SingleInstance.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StartupSequence.cpp
)
target_include_directories(gdshell PUBLIC ${PROJECT_SOURCE_DIR}/src)
# gdmenu is defined by src/menu, which is configured after this folder; the name is resolved
# when the build is generated.
target_link_libraries(gdshell PUBLIC gdappcore gdsettingswin gdlang_qt gdmenu gdplatform gdstore Qt6::Widgets)
target_compile_definitions(gdshell PRIVATE "GLYPHDOCK_DOWNLOAD_PAGE=\"${GLYPHDOCK_DOWNLOAD_PAGE}\"")

add_executable(glyphdock ${CMAKE_CURRENT_SOURCE_DIR}/Main.cpp)
target_link_libraries(glyphdock PRIVATE gdshell)
