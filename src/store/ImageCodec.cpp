// The picture codec's front: format sniffing, and the Picture operations, which run in the
// codec module. The module (libvips and everything it links) is loaded the first time a
// picture is decoded, scaled or encoded.
#include "store/ImageCodec.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace gd {
namespace {

namespace fs = std::filesystem;

// Where the module may be: next to the program (where it is installed), beside the build's
// programs (for copies of a program made by tests), then the system's library path.
std::vector<std::string> ModuleCandidates() {
  std::vector<std::string> out;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) out.push_back((exe.parent_path() / kCodecModuleName).string());
#ifdef GLYPHDOCK_CODEC_BUILD_DIR
  out.push_back((fs::path(GLYPHDOCK_CODEC_BUILD_DIR) / kCodecModuleName).string());
#endif
  out.push_back(kCodecModuleName);
  return out;
}

const CodecBackend& Backend() {
  static std::once_flag once;
  static const CodecBackend* backend = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    for (const std::string& candidate : ModuleCandidates()) {
      if (candidate.find('/') != std::string::npos && ::access(candidate.c_str(), R_OK) != 0) continue;
      void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        // Keep the reason of the first candidate that exists: it says what is wrong with it.
        if (const char* why = ::dlerror(); why && failure.empty()) failure = why;
        continue;
      }
      using Entry = const CodecBackend* (*)();
      if (auto entry = reinterpret_cast<Entry>(::dlsym(handle, kCodecModuleEntry))) {
        backend = entry();
        return;
      }
      failure = std::string(candidate) + " is not the picture codec";
    }
  });
  if (!backend)
    throw ImageError("The picture library cannot be loaded" + (failure.empty() ? std::string() : ": " + failure));
  return *backend;
}

}  // namespace

void InitImageCodec() { Backend().init(); }

Picture Picture::Decode(Bytes encoded) { return Backend().decode(std::move(encoded)); }
Picture Picture::FromPixels(const PixelBuffer& pixels) { return Backend().fromPixels(pixels); }
Picture Picture::resized(int width, int height) const { return Backend().resized(*this, width, height); }
PixelBuffer Picture::pixels() const { return Backend().pixels(*this); }
Picture Picture::decoded() const { return Backend().decoded(*this); }

Bytes Picture::encode() const {
  if (!impl_) throw ImageError("There is no picture");
  return Backend().encode(*this);
}

}  // namespace gd
