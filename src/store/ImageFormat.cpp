// Picture formats by their signatures; shared by the program and the codec module.
#include <algorithm>
#include <initializer_list>

#include "store/ImageCodec.h"

namespace gd {

bool SniffImageFormat(ByteView b, ImageFormat& f) {
  auto starts = [&](std::initializer_list<uint8_t> sig, std::size_t at = 0) {
    if (b.size() < at + sig.size()) return false;
    return std::equal(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  };
  if (starts({'B', 'M'})) f = ImageFormat::Bmp;
  else if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) f = ImageFormat::Png;
  else if (starts({0xFF, 0xD8, 0xFF})) f = ImageFormat::Jpeg;
  else if (starts({'G', 'I', 'F', '8'})) f = ImageFormat::Gif;
  else if (starts({'I', 'I', 0x2A, 0}) || starts({'M', 'M', 0, 0x2A}) || starts({'I', 'I', 0x2B, 0}) ||
           starts({'M', 'M', 0, 0x2B}))
    f = ImageFormat::Tiff;
  else if (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8)) f = ImageFormat::WebP;
  else if (starts({'f', 't', 'y', 'p'}, 4)) f = ImageFormat::Heif;
  else return false;
  return true;
}

const char* ImageFormatExtension(ImageFormat f) {
  switch (f) {
    case ImageFormat::Bmp: return ".bmp";
    case ImageFormat::Png: return ".png";
    case ImageFormat::Jpeg: return ".jpg";
    case ImageFormat::Gif: return ".gif";
    case ImageFormat::Tiff: return ".tif";
    case ImageFormat::WebP: return ".webp";
    case ImageFormat::Heif: return ".heic";
  }
  return ".png";
}

}  // namespace gd
