/*
 * Checks the image layer: FitSize, ImageChecksum against zlib's CRC-32, Picture decoding, encoding
 * and resizing through libvips, and the BMP reader and writer. Picture::Decode sniffs the format
 * and size, and pixels() gives an RGBA PixelBuffer. resized and setFormat derive new pictures, and
 * encode gives back the original bytes while a picture is unchanged. Damaged or oversized input
 * must throw ImageError.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vips/vips8>

#include "ImageTestUtil.h"
#include "store/ImageChecksum.h"
#include "store/ImageCodec.h"
#include "store/ImageCodecBmp.h"
#include "store/ImageStore.h"

using namespace gd;
using namespace gd::test;

// The longer side is scaled to the bound and the other side rounds half to even. For example,
// 333*256/500 = 170.496 gives 170, 2.5 gives 2 and 3.5 gives 4. A bound of zero or less, or a
// picture that already fits, keeps its size.
TEST(FitSize, FitsIntoTheBoundRoundingHalfToEven) {
  struct Case {
    int w, h, bound, ew, eh;
  } cases[] = {
      {500, 333, 256, 256, 170},   // 170.496
      {1000, 500, 800, 800, 400},  //
      {1000, 500, 256, 256, 128},  //
      {30, 20, 40, 30, 20},        // already fits
      {300, 200, 0, 300, 200},     // no bound
      {300, 200, -5, 300, 200},    //
      {200, 300, 100, 67, 100},    // taller than wide
      {100, 100, 40, 40, 40},      // square: height wins the tie of sides
      {8, 5, 4, 4, 2},             // 2.5 -> 2
      {8, 7, 4, 4, 4},             // 3.5 -> 4
      {4, 1, 2, 2, 0},             // 0.5 -> 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitSize(c.w, c.h, c.bound), std::make_pair(c.ew, c.eh)) << c.w << "x" << c.h << " into " << c.bound;
  }
}

TEST(ImageChecksum, IsTheComplementOfZlibsCrc32) {
  std::mt19937 rng(7);
  Bytes data(300000);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  for (std::size_t n : {0u, 1u, 15u, 16u, 63u, 64u, 65u, 1000u, 4096u, 300000u}) {
    for (std::size_t offset : {0u, 3u}) {
      if (offset + n > data.size()) continue;
      // The expected value is the bitwise NOT of crc32 started from 0. The split at n/3 checks
      // that UpdateImageChecksum continues an earlier checksum to the same result.
      const uint32_t expected = ~static_cast<uint32_t>(crc32(0, data.data() + offset, static_cast<uInt>(n)));
      EXPECT_EQ(ImageChecksum(data.data() + offset, n), expected) << n;
      const std::size_t half = n / 3;
      EXPECT_EQ(UpdateImageChecksum(ImageChecksum(data.data() + offset, half), data.data() + offset + half, n - half),
                expected);
    }
  }
}

TEST(Codec, DecodesEachFormatItEncodes) {
  for (ImageFormat f : {ImageFormat::Bmp, ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Gif, ImageFormat::Tiff,
                        ImageFormat::WebP}) {
    const Bytes bytes = Encoded(33, 21, f);
    ImageFormat sniffed;
    ASSERT_TRUE(SniffImageFormat(bytes, sniffed));
    EXPECT_EQ(sniffed, f);
    const Picture p = Picture::Decode(bytes);
    EXPECT_EQ(p.format(), f);
    EXPECT_EQ(p.width(), 33);
    EXPECT_EQ(p.height(), 21);
    EXPECT_TRUE(p.isOriginal());
    EXPECT_EQ(p.encode(), bytes) << "an unchanged picture is its own bytes";
    const PixelBuffer px = p.pixels();
    ASSERT_EQ(px.width, 33);
    ASSERT_EQ(px.height, 21);
    // Lossless formats give back the gradient; JPEG and GIF come close.
    const int tolerance = (f == ImageFormat::Jpeg || f == ImageFormat::Gif || f == ImageFormat::WebP) ? 40 : 0;
    const PixelBuffer want = Gradient(33, 21);
    for (int i = 0; i < 4 * 33 * 21; ++i) ASSERT_NEAR(px.rgba[i], want.rgba[i], tolerance) << "byte " << i;
  }
}

TEST(Codec, RefusesWhatIsNoPictureOrTooLarge) {
  EXPECT_THROW(Picture::Decode(Bytes{}), ImageError);
  EXPECT_THROW(Picture::Decode(Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}), ImageError);
  Bytes truncated = Encoded(50, 50, ImageFormat::Png);
  truncated.resize(20);
  EXPECT_THROW(Picture::Decode(truncated).pixels(), ImageError);
  // A header claiming 400 megapixels is refused before any pixel is decoded.
  try {
    Picture::Decode(PngHeaderOnly(20000, 20000));
    FAIL() << "a decompression bomb was accepted";
  } catch (const ImageError& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
  // A real photo's size passes the header check.
  EXPECT_NO_THROW(Picture::Decode(PngHeaderOnly(6000, 4000)));
}

TEST(Codec, ResizesToExactlyTheAskedSizeKeepingTheFormat) {
  for (ImageFormat f : {ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Bmp}) {
    const Picture p = Picture::Decode(Encoded(640, 427, f));
    // The resized copy keeps the format but is no longer original, so encode must produce new
    // bytes.
    const Picture small = p.resized(256, 171);
    EXPECT_EQ(small.width(), 256);
    EXPECT_EQ(small.height(), 171);
    EXPECT_EQ(small.format(), f);
    EXPECT_FALSE(small.isOriginal());
    const Picture back = Picture::Decode(small.encode());
    EXPECT_EQ(back.format(), f);
    EXPECT_EQ(back.width(), 256);
    EXPECT_EQ(back.height(), 171);
    // Area averaging keeps the gradient's middle where it was.
    const PixelBuffer px = back.pixels();
    EXPECT_NEAR(px.pixel(128, 85)[0], 128, 12);
    EXPECT_NEAR(px.pixel(128, 85)[1], 128, 12);
  }
}

TEST(Bmp, ThirtyTwoAndTwentyFourBitRoundTrips) {
  const PixelBuffer alpha = Gradient(7, 5, true);
  const Bytes b32 = EncodeBmp(alpha, true);
  // 54 header bytes (14 file and 40 info) plus 4 bytes for each of the 35 pixels; byte 28 holds
  // the bit depth.
  EXPECT_EQ(b32.size(), 54u + 7 * 5 * 4);
  EXPECT_EQ(b32[28], 32);
  bool hasAlpha = false;
  EXPECT_EQ(DecodeBmp(b32, &hasAlpha).rgba, alpha.rgba);
  EXPECT_TRUE(hasAlpha);

  const PixelBuffer opaque = Gradient(7, 5);
  const Bytes b24 = EncodeBmp(opaque, false);
  EXPECT_EQ(b24.size(), 54u + 24 * 5);  // rows padded to 4 bytes: 21 -> 24
  EXPECT_EQ(DecodeBmp(b24, &hasAlpha).rgba, opaque.rgba);
  EXPECT_FALSE(hasAlpha);
}

namespace {

// A bitmap with a 40-byte header built by hand.
Bytes HandBitmap(int w, int h, int bpp, uint32_t compression, const Bytes& palette, const Bytes& pixels) {
  // The fields sit at fixed offsets: file size at 2, pixel offset at 10, header size at 14, width
  // and height at 18 and 22, planes at 26, depth at 28 and compression at 30.
  Bytes b(54 + palette.size() + pixels.size(), 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLE32(b.data() + 2, static_cast<uint32_t>(b.size()));
  PutLE32(b.data() + 10, static_cast<uint32_t>(54 + palette.size()));
  PutLE32(b.data() + 14, 40);
  PutLE32(b.data() + 18, static_cast<uint32_t>(w));
  PutLE32(b.data() + 22, static_cast<uint32_t>(h));
  b[26] = 1;
  b[28] = static_cast<uint8_t>(bpp);
  PutLE32(b.data() + 30, compression);
  std::copy(palette.begin(), palette.end(), b.begin() + 54);
  std::copy(pixels.begin(), pixels.end(), b.begin() + 54 + static_cast<std::ptrdiff_t>(palette.size()));
  return b;
}

}  // namespace

TEST(Bmp, ReadsPaletteRunLengthAndSixteenBitBitmaps) {
  const Bytes palette{0, 0, 255, 0, /*red*/ 255, 0, 0, 0 /*blue*/};
  // 1 bit, 3 x 2, bottom-up: bottom row 1 0 1, top row 0 1 0; rows padded to 4 bytes.
  const Bytes mono = HandBitmap(3, 2, 1, 0, palette, {0xA0, 0, 0, 0, 0x40, 0, 0, 0});
  const PixelBuffer m = DecodeBmp(mono);
  EXPECT_EQ(m.pixel(0, 0)[0], 255);  // top-left: index 0, red
  EXPECT_EQ(m.pixel(1, 0)[2], 255);  // top-middle: index 1, blue
  EXPECT_EQ(m.pixel(0, 1)[2], 255);  // bottom-left: index 1
  // RLE8, 4 x 1: a run of three of colour 1, then one absolute pixel... as a run of one 0.
  const Bytes rle = HandBitmap(4, 1, 8, 1, palette, {3, 1, 1, 0, 0, 1});
  const PixelBuffer r = DecodeBmp(rle);
  EXPECT_EQ(r.pixel(0, 0)[2], 255);
  EXPECT_EQ(r.pixel(2, 0)[2], 255);
  EXPECT_EQ(r.pixel(3, 0)[0], 255);
  // 16 bit, 5-5-5: pure green, 2 x 1 (row padded to 4 bytes).
  const Bytes sixteen = HandBitmap(2, 1, 16, 0, {}, {0xE0, 0x03, 0xE0, 0x03});
  const PixelBuffer s = DecodeBmp(sixteen);
  EXPECT_EQ(s.pixel(1, 0)[1], 255);
  EXPECT_EQ(s.pixel(1, 0)[0], 0);
}

TEST(Bmp, DamagedBitmapsAreRefusedWithAMessage) {
  const Bytes good = EncodeBmp(Gradient(10, 10), false);
  Bytes cut = good;
  // Each copy breaks one thing: 40 pixel bytes cut off, a 50000 by 50000 size refused from the
  // header alone, a depth of 7, and a pixel offset past the end.
  cut.resize(good.size() - 40);
  EXPECT_THROW(DecodeBmp(cut), ImageError);
  Bytes huge = good;
  PutLE32(huge.data() + 18, 50000);
  PutLE32(huge.data() + 22, 50000);
  EXPECT_THROW(ReadBmpInfo(huge), ImageError);
  Bytes badDepth = good;
  badDepth[28] = 7;
  EXPECT_THROW(DecodeBmp(badDepth), ImageError);
  Bytes badOffset = good;
  PutLE32(badOffset.data() + 10, 0x7FFFFFFF);
  EXPECT_THROW(DecodeBmp(badOffset), ImageError);
  EXPECT_THROW(Picture::Decode(cut).pixels(), ImageError);
}

TEST(Codec, GreyAndSixteenBitPicturesBecomeRgb) {
  InitImageCodec();
  using vips::VImage;
  // Band 0 of xyz is the x coordinate, so a pixel at x = 40 becomes 160 after *4. deep holds that
  // grey times 256 as 16-bit RGB.
  const VImage grey = (VImage::xyz(64, 48).extract_band(0) * 4).cast(VIPS_FORMAT_UCHAR);
  const VImage greyAlpha = VImage::bandjoin(std::vector<VImage>{grey, (grey * 0 + 128).cast(VIPS_FORMAT_UCHAR)});
  const VImage deep = (VImage::bandjoin(std::vector<VImage>{grey, grey, grey}).cast(VIPS_FORMAT_USHORT) * 256)
                          .cast(VIPS_FORMAT_USHORT)
                          .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
  const struct {
    const char* what;
    VImage image;
    const char* suffix;
    int alpha;
  } cases[] = {{"grey JPEG", grey, ".jpg", 255}, {"grey PNG with alpha", greyAlpha, ".png", 128},
               {"16-bit PNG", deep, ".png", 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    void* buf = nullptr;
    size_t n = 0;
    c.image.write_to_buffer(c.suffix, &buf, &n);
    Bytes bytes(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + n);
    // write_to_buffer returns glib-allocated memory, so it is copied into Bytes and freed with
    // g_free.
    g_free(buf);
    const Picture p = Picture::Decode(bytes);
    const PixelBuffer px = p.pixels();
    ASSERT_EQ(px.width, 64);
    const uint8_t* q = px.pixel(40, 10);
    EXPECT_NEAR(q[0], 160, 3);
    EXPECT_EQ(q[0], q[1]);
    EXPECT_EQ(q[1], q[2]);
    EXPECT_EQ(q[3], c.alpha);
    const Picture small = p.resized(32, 24);
    Picture bmp = small;
    bmp.setFormat(ImageFormat::Bmp);
    const PixelBuffer back = Picture::Decode(bmp.encode()).pixels();
    // Halving maps x = 20 back to about x = 40, so the BMP round trip should still read near 160.
    EXPECT_NEAR(back.pixel(20, 5)[0], 160, 6);
    EXPECT_EQ(back.pixel(20, 5)[0], back.pixel(20, 5)[2]);
  }
}
