/*
 * Reads and writes Windows BMP files without the imaging library. ParseHeader checks the file
 * header and either a 12-byte core header or an info header of 40 bytes or more. It gathers size,
 * depth, compression, palette position and channel masks, and refuses damaged, unsupported or
 * oversized pictures before any pixel is read. DecodeBmp then fills the palette and either expands
 * RLE8/RLE4 runs into palette indices or reads uncompressed rows through channel masks. It also
 * reports whether the alpha channel carries anything. EncodeBmp writes uncompressed, bottom-up 24-
 * or 32-bit bitmaps behind a 54-byte header.
 */
#include "store/ImageCodecBmp.h"

#include <bit>
#include <cstring>

#include "store/FileIo.h"

namespace gd {
namespace {

// These are the compression codes stored in the info header; any other value is refused as
// unsupported.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

[[noreturn]] void Damaged(const char* why) { throw ImageError(std::string("The bitmap is damaged: ") + why); }

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// One colour channel described by a bit mask.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  // The mask's lowest set bit gives the shift, and the count of set bits above it gives the
  // channel maximum. For example, 0x03E0 gives shift 5 and max 31.
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      const int bits = std::min(std::popcount(m >> shift), 31);
      max = (1u << bits) - 1;
    }
  }
  uint8_t get(uint32_t v) const {
    if (!mask) return 0;
    const uint32_t x = (v & mask) >> shift;
    // Scales the field to 0..255 with rounding: with max 31, x = 16 gives (16*255+15)/31 = 132. A
    // mask whose bits are not contiguous can give x above max, and the clamp holds the result at
    // 255.
    return static_cast<uint8_t>((static_cast<uint64_t>(std::min(x, max)) * 255 + max / 2) / max);
  }
};

struct Header {
  uint32_t dataOffset = 0;
  uint32_t headerSize = 0;
  int64_t width = 0;
  int64_t height = 0;  // negative: rows top-down
  int bpp = 0;
  uint32_t compression = kBiRgb;
  uint32_t colorsUsed = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool hasMasks = false;
  std::size_t paletteOffset = 0;
  int paletteEntrySize = 4;
};

Header ParseHeader(ByteView b) {
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') Damaged("it has no bitmap header");
  Header h;
  h.dataOffset = GetLE32(b.data() + 10);
  h.headerSize = GetLE32(b.data() + 14);
  const uint8_t* d = b.data() + 14;
  // Every later header read relies on the declared header size, so that size is checked against
  // the file before any field past the first 12 bytes is read.
  if (h.headerSize > b.size() - 14) Damaged("its header runs past the end of the file");
  // A 12-byte core header has 16-bit dimensions and 3-byte palette entries; larger headers use
  // signed 32-bit dimensions and 4-byte entries.
  if (h.headerSize == 12) {
    h.width = U16(d + 4);
    h.height = static_cast<int16_t>(U16(d + 6));
    h.bpp = U16(d + 10);
    h.paletteEntrySize = 3;
  } else if (h.headerSize >= 40) {
    h.width = static_cast<int32_t>(GetLE32(d + 4));
    h.height = static_cast<int32_t>(GetLE32(d + 8));
    h.bpp = U16(d + 14);
    h.compression = GetLE32(d + 16);
    h.colorsUsed = GetLE32(d + 32);
    // Headers of 52 bytes or more hold the red, green and blue masks inside the header; headers of
    // 56 bytes or more add the alpha mask.
    if (h.headerSize >= 52) {
      for (int i = 0; i < 3; ++i) h.masks[i] = GetLE32(d + 40 + 4 * i);
      if (h.headerSize >= 56) h.masks[3] = GetLE32(d + 52);
      h.hasMasks = true;
    }
  } else {
    throw ImageError("This kind of bitmap is not supported");
  }
  h.paletteOffset = 14 + h.headerSize;
  // A plain 40-byte header with bitfield compression stores its masks right after the header,
  // ahead of the palette, so the palette offset moves past them.
  if (h.headerSize == 40 && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields)) {
    const int n = h.compression == kBiAlphaBitfields ? 4 : 3;
    if (h.paletteOffset + 4u * n > b.size()) Damaged("its colour masks are missing");
    for (int i = 0; i < n; ++i) h.masks[i] = GetLE32(b.data() + h.paletteOffset + 4 * i);
    h.paletteOffset += 4u * n;
    h.hasMasks = true;
  }
  // INT32_MIN is refused because its magnitude does not fit an int when the row count is converted
  // later.
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) Damaged("its size is invalid");
  const int64_t rows = h.height < 0 ? -h.height : h.height;
  // Example: 20000 x 6000 is 120 million pixels, which is above the 100 million limit.
  if (h.width * rows > kMaxPicturePixels) throw ImageError("The picture is too large");
  switch (h.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: throw ImageError("This kind of bitmap is not supported");
  }
  const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
  if (h.compression == kBiRle8 && h.bpp != 8) Damaged("its compression does not fit its depth");
  if (h.compression == kBiRle4 && h.bpp != 4) Damaged("its compression does not fit its depth");
  if ((h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) && h.bpp != 16 && h.bpp != 32)
    Damaged("its compression does not fit its depth");
  if (h.compression != kBiRgb && !rle && h.compression != kBiBitfields && h.compression != kBiAlphaBitfields)
    throw ImageError("This kind of bitmap is not supported");
  if (rle && h.height < 0) Damaged("a compressed bitmap cannot be top-down");
  // This bound is what keeps the later b.size() - dataOffset from wrapping around.
  if (h.dataOffset > b.size()) Damaged("its pixels lie beyond the end of the file");
  return h;
}

}  // namespace

bool LooksLikeBmp(ByteView b) { return b.size() >= 2 && b[0] == 'B' && b[1] == 'M'; }

BmpInfo ReadBmpInfo(ByteView bytes) {
  const Header h = ParseHeader(bytes);
  return {static_cast<int>(h.width), static_cast<int>(h.height < 0 ? -h.height : h.height)};
}

PixelBuffer DecodeBmp(ByteView b, bool* hasAlphaOut) {
  const Header h = ParseHeader(b);
  const int w = static_cast<int>(h.width);
  const bool topDown = h.height < 0;
  const int rows = static_cast<int>(topDown ? -h.height : h.height);

  // Palette.
  uint8_t palette[256][3] = {};
  if (h.bpp <= 8) {
    const uint32_t maxColors = 1u << h.bpp;
    // colorsUsed of 0 means all 2^bpp entries. The count is then capped by the entries actually
    // present in the file, and any entries not read stay black.
    uint32_t n = h.colorsUsed == 0 ? maxColors : std::min(h.colorsUsed, maxColors);
    const std::size_t avail = h.paletteOffset <= b.size() ? (b.size() - h.paletteOffset) / h.paletteEntrySize : 0;
    n = static_cast<uint32_t>(std::min<std::size_t>(n, avail));
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* e = b.data() + h.paletteOffset + i * h.paletteEntrySize;
      // Entries are stored blue, green, red; here they are kept as red, green, blue.
      palette[i][0] = e[2];
      palette[i][1] = e[1];
      palette[i][2] = e[0];
    }
  }

  PixelBuffer out(w, rows);
  auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t bl, uint8_t a) {
    // Stored rows run bottom-up unless the height was negative, so row y is mirrored into the
    // top-down buffer.
    uint8_t* p = out.pixel(x, topDown ? y : rows - 1 - y);
    p[0] = r;
    p[1] = g;
    p[2] = bl;
    p[3] = a;
  };
  bool hasAlpha = false;

  if (h.compression == kBiRle8 || h.compression == kBiRle4) {
    // Run-length coded: pixels not reached stay palette colour 0.
    std::vector<uint8_t> index(static_cast<std::size_t>(w) * rows, 0);
    const uint8_t* p = b.data() + h.dataOffset;
    const uint8_t* end = b.data() + b.size();
    int x = 0, y = 0;  // y counts rows from the bottom
    const bool four = h.compression == kBiRle4;
    auto set = [&](uint8_t v) {
      // Runs and deltas that reach past the row or the last row are counted but not stored.
      if (x < w && y < rows) index[static_cast<std::size_t>(y) * w + x] = v;
      ++x;
    };
    while (p + 2 <= end && y < rows) {
      const uint8_t count = p[0], value = p[1];
      p += 2;
      if (count > 0) {
        // In RLE4 a run alternates the high and low nibble of value: count 5 with 0x12 gives
        // indices 1, 2, 1, 2, 1.
        for (int i = 0; i < count; ++i) set(four ? ((i % 2 == 0) ? value >> 4 : value & 15) : value);
        continue;
      }
      if (value == 0) {  // end of line
        x = 0;
        ++y;
      } else if (value == 1) {  // end of bitmap
        break;
      } else if (value == 2) {  // delta
        if (p + 2 > end) break;
        x += p[0];
        y += p[1];
        p += 2;
      } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
        const std::size_t bytes = four ? (value + 1u) / 2 : value;
        if (static_cast<std::size_t>(end - p) < bytes) Damaged("its compressed pixels are cut short");
        for (int i = 0; i < value; ++i) set(four ? ((i % 2 == 0) ? p[i / 2] >> 4 : p[i / 2] & 15) : p[i]);
        // Absolute data is padded to an even byte count: 5 RLE4 pixels use 3 bytes plus 1 pad
        // byte.
        p += bytes + (bytes & 1);
      }
    }
    for (int yy = 0; yy < rows; ++yy)
      for (int xx = 0; xx < w; ++xx) {
        const uint8_t* c = palette[index[static_cast<std::size_t>(yy) * w + xx]];
        put(xx, yy, c[0], c[1], c[2], 255);
      }
  } else {
    // Rows are padded to 4 bytes: a width of 3 at 24 bpp has 9 data bytes and a stride of 12. The
    // last row only needs its data bytes, not its padding.
    const uint64_t stride = (static_cast<uint64_t>(w) * h.bpp + 31) / 32 * 4;
    const uint64_t lastRow = (static_cast<uint64_t>(w) * h.bpp + 7) / 8;
    const uint64_t need = stride * (rows - 1) + lastRow;
    if (need > b.size() - h.dataOffset) Damaged("its pixels are cut short");
    uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    // Uncompressed 16- and 32-bit bitmaps ignore any header masks and use the fixed 5-5-5 and
    // 8-8-8-8 layouts; only bitfield compression uses the stored masks.
    if (!h.hasMasks || (h.compression == kBiRgb)) {
      if (h.bpp == 16) {
        masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F; masks[3] = 0;
      } else if (h.bpp == 32) {
        masks[0] = 0x00FF0000; masks[1] = 0x0000FF00; masks[2] = 0x000000FF; masks[3] = 0xFF000000;
      }
    }
    const Channel cr(masks[0]), cg(masks[1]), cb(masks[2]), ca(masks[3]);
    for (int y = 0; y < rows; ++y) {
      const uint8_t* row = b.data() + h.dataOffset + stride * y;
      for (int x = 0; x < w; ++x) {
        switch (h.bpp) {
          case 1: case 4: case 8: {
            const int perByte = 8 / h.bpp;
            const uint8_t byte = row[x / perByte];
            // Pixels are packed from the most significant bit: at 4 bpp, x = 3 reads byte 1 with
            // shift 0, its low nibble.
            const int shift = 8 - h.bpp * (x % perByte + 1);
            const uint8_t* c = palette[(byte >> shift) & ((1 << h.bpp) - 1)];
            put(x, y, c[0], c[1], c[2], 255);
            break;
          }
          case 24: {
            const uint8_t* q = row + 3 * x;
            put(x, y, q[2], q[1], q[0], 255);
            break;
          }
          case 16: {
            const uint32_t v = U16(row + 2 * x);
            put(x, y, cr.get(v), cg.get(v), cb.get(v), masks[3] ? ca.get(v) : 255);
            if (masks[3] && ca.get(v) != 0) hasAlpha = true;
            break;
          }
          case 32: {
            const uint32_t v = GetLE32(row + 4 * x);
            const uint8_t a = masks[3] ? ca.get(v) : 255;
            if (masks[3] && a != 0) hasAlpha = true;
            put(x, y, cr.get(v), cg.get(v), cb.get(v), a);
            break;
          }
        }
      }
    }
    // Only 16- and 32-bit data with an alpha mask can report alpha; palette, 24-bit and RLE
    // pictures always report none.
    if (masks[3] && (h.bpp == 16 || h.bpp == 32)) {
      if (!hasAlpha) {
        // An alpha channel that is zero everywhere carries nothing: the bitmap is opaque.
        for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
      } else {
        // Fully opaque everywhere is as good as no alpha.
        hasAlpha = false;
        for (std::size_t i = 3; i < out.rgba.size(); i += 4)
          if (out.rgba[i] != 255) {
            hasAlpha = true;
            break;
          }
      }
    }
  }
  if (hasAlphaOut) *hasAlphaOut = hasAlpha;
  return out;
}

Bytes EncodeBmp(const PixelBuffer& px, bool thirtyTwoBits) {
  const int bpp = thirtyTwoBits ? 32 : 24;
  const uint64_t stride = (static_cast<uint64_t>(px.width) * bpp + 31) / 32 * 4;
  const uint64_t imageSize = stride * static_cast<uint64_t>(px.height);
  // The file size is stored in a 32-bit field, so the whole file must fit in 0xFFFFFFFF bytes.
  if (54 + imageSize > 0xFFFFFFFFull) throw ImageError("The picture is too large for a bitmap file");
  Bytes out(54 + imageSize, 0);
  uint8_t* f = out.data();
  f[0] = 'B';
  f[1] = 'M';
  PutLE32(f + 2, static_cast<uint32_t>(out.size()));
  PutLE32(f + 10, 54);
  PutLE32(f + 14, 40);
  PutLE32(f + 18, static_cast<uint32_t>(px.width));
  // A positive height marks the rows as stored bottom-up, which the row loop below follows.
  PutLE32(f + 22, static_cast<uint32_t>(px.height));
  f[26] = 1;  // planes
  f[28] = static_cast<uint8_t>(bpp);
  PutLE32(f + 30, kBiRgb);
  PutLE32(f + 34, static_cast<uint32_t>(imageSize));
  for (int y = 0; y < px.height; ++y) {
    // Buffer row y goes to stored row height-1-y. Pixels are written blue, green, red, plus alpha
    // at 32 bits, and padding bytes stay zero from the initial fill.
    uint8_t* row = f + 54 + stride * (px.height - 1 - y);
    const uint8_t* src = px.pixel(0, y);
    for (int x = 0; x < px.width; ++x, src += 4) {
      *row++ = src[2];
      *row++ = src[1];
      *row++ = src[0];
      if (thirtyTwoBits) *row++ = src[3];
    }
  }
  return out;
}

}  // namespace gd
