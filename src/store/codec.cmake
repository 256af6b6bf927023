# The picture codec runs in a module loaded on first use (libgdcodec.so next to the programs),
# so libvips and the many libraries it links are not loaded by a program that shows no picture.
add_library(gdcodec MODULE ${CMAKE_CURRENT_SOURCE_DIR}/codec/VipsCodec.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ImageCodecBmp.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ImageFormat.cpp)
# Everything the module needs is linked into it: a missing symbol fails the build, not the load.
target_link_options(gdcodec PRIVATE -Wl,--no-undefined)
target_include_directories(gdcodec PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(gdcodec PRIVATE PkgConfig::VIPS)
set_target_properties(gdcodec PROPERTIES
  PREFIX "lib" OUTPUT_NAME gdcodec
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(gdstore PUBLIC ${CMAKE_DL_LIBS})
target_compile_definitions(gdstore PRIVATE GLYPHDOCK_CODEC_BUILD_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
# Every program that handles pictures finds the module beside it once it is built.
add_dependencies(gdstore gdcodec)
# The image checksum has a carry-less-multiply path chosen at run time.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/ImageChecksum.cpp PROPERTIES COMPILE_OPTIONS "-O3")
