# Storage locations, first-run files, the settings file and its INI reader/writer.
add_library(gdappcore STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/Ini.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Settings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Storage.cpp
)
target_include_directories(gdappcore PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(gdappcore PUBLIC gdstore gdplatform Qt6::Core)
