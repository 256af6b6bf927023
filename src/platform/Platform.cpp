// Anchor of the platform libraries; the interfaces and backends sit in the files beside it.
namespace gd::platform {
int PlatformLibraryAnchor() { return 0; }
}  // namespace gd::platform
