target_link_libraries(${name} PRIVATE PkgConfig::VIPS)
