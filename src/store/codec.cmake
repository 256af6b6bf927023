# The picture codec (ImageCodec*.cpp) is implemented with libvips.
target_link_libraries(gdstore PUBLIC PkgConfig::VIPS)
# The image checksum has a carry-less-multiply path chosen at run time.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/ImageChecksum.cpp PROPERTIES COMPILE_OPTIONS "-O3")
