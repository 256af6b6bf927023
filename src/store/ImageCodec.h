// The picture codec: decoding, encoding and scaling of pictures, behind a small interface so
// that nothing else in the program sees the imaging library (libvips).
//
// A Picture is an immutable value. One read from encoded bytes keeps those bytes and only looks
// at their header; pixels are decoded when they are needed, and then only at the size needed
// (JPEG shrink-on-load and the library's thumbnail path). Scaling is an area-averaging
// downscale. Pictures larger than kMaxPicturePixels are refused before any pixel is decoded.
//
// The imaging library and the many libraries it pulls in are loaded on first use (the module
// libgdcodec.so next to the program), so a collection without pictures never pays for them in
// start-up time or memory.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/Cipher.h"

namespace gd {

// The container format a picture was read in, and the encoder used to write it.
enum class ImageFormat { Bmp, Png, Jpeg, Gif, Tiff, WebP, Heif };

// A picture that cannot be decoded, is too large, or cannot be encoded.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Real photographs stay well below this; anything larger is treated as a decompression bomb.
inline constexpr int64_t kMaxPicturePixels = 100'000'000;

// 8-bit RGBA pixels, straight (not premultiplied) alpha, rows top-down without padding.
// QImage::Format_RGBA8888 wraps this layout as it is.
struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // 4 * width * height bytes

  PixelBuffer() = default;
  PixelBuffer(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {}
  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  const uint8_t* pixel(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Starts the imaging library once per process. Every function below calls it; calling it
// early only moves the start-up cost.
void InitImageCodec();

// The format whose signature the bytes start with, or false when none of the known ones.
bool SniffImageFormat(ByteView bytes, ImageFormat& format);
// Lower-case file extension commonly used for the format, with its dot (".jpg").
const char* ImageFormatExtension(ImageFormat format);

class Picture {
 public:
  Picture() = default;

  // Reads the header of encoded bytes (kept by the picture). Throws ImageError when the bytes
  // are not a picture this program can read or the picture is too large.
  static Picture Decode(Bytes encoded);
  // A picture from pixels (a clipboard bitmap); its format is BMP (written as 32-bit BMP).
  static Picture FromPixels(const PixelBuffer& pixels);

  bool empty() const { return !impl_; }
  int width() const { return impl_ ? width_ : 0; }
  int height() const { return impl_ ? height_ : 0; }
  // The container format the picture was read in, or the one chosen by setFormat.
  ImageFormat format() const { return format_; }
  void setFormat(ImageFormat format) { format_ = format; }
  // True while the picture is exactly the bytes it was read from (not resized, same format).
  bool isOriginal() const { return impl_ && hasBytes_ && format_ == sourceFormat_; }

  // Encoded in format(): the bytes it was read from while isOriginal(), else a fresh encoding.
  Bytes encode() const;
  // A copy scaled to exactly width x height with an area-averaging filter; the copy keeps the
  // format. Decoding from bytes uses shrink-on-load where the format allows it.
  Picture resized(int width, int height) const;
  // The pixels, decoded at full size.
  PixelBuffer pixels() const;
  // The same picture held as decoded pixels, so that encode() always writes afresh.
  Picture decoded() const;

 private:
  friend struct PictureBackendAccess;
  struct Impl;  // defined by the codec module
  std::shared_ptr<const Impl> impl_;
  ImageFormat format_ = ImageFormat::Png;
  ImageFormat sourceFormat_ = ImageFormat::Png;
  int width_ = 0;
  int height_ = 0;
  bool hasBytes_ = false;  // still holds the bytes it was read from
};

// The entry points of the codec module, found by CodecModuleEntry() in libgdcodec.so.
struct CodecBackend {
  void (*init)();
  Picture (*decode)(Bytes encoded);
  Picture (*fromPixels)(const PixelBuffer& pixels);
  Picture (*resized)(const Picture& picture, int width, int height);
  PixelBuffer (*pixels)(const Picture& picture);
  Picture (*decoded)(const Picture& picture);
  Bytes (*encode)(const Picture& picture);
};
inline constexpr const char* kCodecModuleName = "libgdcodec.so";
inline constexpr const char* kCodecModuleEntry = "GlyphdockCodecBackend";

}  // namespace gd
