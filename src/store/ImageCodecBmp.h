// Windows bitmaps (BMP), read and written by the program itself: the imaging library has no
// BMP codec of its own, and handing bitmaps to a general-purpose converter is not worth its
// attack surface.
#pragma once

#include <cstdint>

#include "store/Cipher.h"
#include "store/ImageCodec.h"

namespace gd {

// True when the bytes start like a bitmap file ("BM").
bool LooksLikeBmp(ByteView bytes);

struct BmpInfo {
  int width = 0;
  int height = 0;
};

// Reads and checks the headers. Throws ImageError.
BmpInfo ReadBmpInfo(ByteView bytes);

// Decodes 1, 4, 8 (also RLE), 16, 24 and 32-bit bitmaps with core, info and V2-V5 headers.
// `hasAlpha` tells whether the alpha channel carries information (a 32-bit bitmap whose alpha
// bytes are all zero is opaque, as Windows treats it). Throws ImageError.
PixelBuffer DecodeBmp(ByteView bytes, bool* hasAlpha = nullptr);

// Writes a bottom-up bitmap with a 40-byte info header: 32 bits per pixel (BGRA) when
// `thirtyTwoBits`, else 24 bits (BGR).
Bytes EncodeBmp(const PixelBuffer& pixels, bool thirtyTwoBits);

}  // namespace gd
