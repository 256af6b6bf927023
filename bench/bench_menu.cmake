# Included by bench/CMakeLists.txt for bench_menu.
target_link_libraries(bench_menu PRIVATE gdmenu gdplatform_fake)
