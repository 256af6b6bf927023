# Included by bench/CMakeLists.txt for bench_capture.
target_link_libraries(bench_capture PRIVATE gdpaste gdplatform_fake Qt6::Widgets)
