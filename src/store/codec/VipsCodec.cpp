// The picture codec on top of libvips, built as the module the program loads on first use.
#include "store/ImageCodec.h"

#include <vips/vips8>

#include <cstring>
#include <mutex>
#include <optional>

#include "store/ImageCodecBmp.h"

namespace gd {

using vips::VError;
using vips::VImage;

namespace {

// Owns a VipsBlob returned by a saver, or wraps caller memory for a loader.
class Blob {
 public:
  explicit Blob(VipsBlob* b) : b_(b) {}
  Blob(const void* data, std::size_t n) : b_(vips_blob_new(nullptr, data, n)) {}
  ~Blob() {
    if (b_) vips_area_unref(VIPS_AREA(b_));
  }
  Blob(const Blob&) = delete;
  Blob& operator=(const Blob&) = delete;
  VipsBlob* get() const { return b_; }
  Bytes bytes() const {
    const auto* a = VIPS_AREA(b_);
    const auto* p = static_cast<const uint8_t*>(a->data);
    return Bytes(p, p + a->length);
  }

 private:
  VipsBlob* b_;
};

[[noreturn]] void Rethrow(const char* what, const VError& e) {
  std::string reason = e.what();
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
  throw ImageError(std::string(what) + (reason.empty() ? "" : ": " + reason));
}

bool FormatOfLoader(const std::string& loader, ImageFormat& f) {
  static const struct {
    const char* prefix;
    ImageFormat format;
  } table[] = {{"jpegload", ImageFormat::Jpeg}, {"pngload", ImageFormat::Png},  {"gifload", ImageFormat::Gif},
               {"tiffload", ImageFormat::Tiff}, {"webpload", ImageFormat::WebP}, {"heifload", ImageFormat::Heif}};
  for (const auto& e : table)
    if (loader.rfind(e.prefix, 0) == 0) {
      f = e.format;
      return true;
    }
  return false;
}

void CheckPixelCount(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0) throw ImageError("The picture has no pixels");
  if (w * h > kMaxPicturePixels)
    throw ImageError("The picture is too large: " + std::to_string(w) + " x " + std::to_string(h) +
                     " pixels (at most " + std::to_string(kMaxPicturePixels / 1'000'000) + " megapixels)");
}

// 8-bit sRGB with 3 bands, or 4 with alpha: the one pixel form the rest of the codec handles.
VImage Normalise(VImage im) {
  const VipsInterpretation it = im.guess_interpretation();
  if (it != VIPS_INTERPRETATION_sRGB || im.format() != VIPS_FORMAT_UCHAR) {
    try {
      im = im.colourspace(VIPS_INTERPRETATION_sRGB);
    } catch (const VError&) {
      // An interpretation the library cannot convert: take the numbers as they are.
    }
  }
  if (im.format() != VIPS_FORMAT_UCHAR) im = im.cast(VIPS_FORMAT_UCHAR);
  if (im.bands() == 1) im = VImage::bandjoin(std::vector<VImage>{im, im, im});
  if (im.bands() == 2) {
    VImage grey = im.extract_band(0);
    im = VImage::bandjoin(std::vector<VImage>{grey, grey, grey, im.extract_band(1)});
  }
  if (im.bands() > 4) im = im.extract_band(0, VImage::option()->set("n", 4));
  return im.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Forces exactly w x h, should the scaler's rounding differ by a pixel.
VImage ExactSize(VImage im, int w, int h) {
  if (im.width() == w && im.height() == h) return im;
  if (im.width() < w || im.height() < h)
    im = im.embed(0, 0, std::max(w, im.width()), std::max(h, im.height()),
                  VImage::option()->set("extend", VIPS_EXTEND_COPY));
  return im.crop(0, 0, w, h);
}

VImage ScaleImage(const VImage& im, int w, int h) {
  // The thumbnail operation shrinks with a box filter and finishes with a small resampling
  // kernel, with alpha premultiplied: an area-averaging downscale.
  VImage t = im.thumbnail_image(
      w, VImage::option()->set("height", h)->set("size", VIPS_SIZE_FORCE)->set("no_rotate", true));
  return ExactSize(Normalise(t), w, h);
}

VImage FromRgba(const PixelBuffer& px, bool keepAlpha) {
  VipsImage* raw = vips_image_new_from_memory_copy(px.rgba.data(), px.rgba.size(), px.width, px.height, 4,
                                                   VIPS_FORMAT_UCHAR);
  if (!raw) throw ImageError("Out of memory for the picture");
  VImage im(raw);
  im = im.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  if (!keepAlpha) im = im.extract_band(0, VImage::option()->set("n", 3));
  return im;
}

PixelBuffer ToRgba(VImage im) {
  im = Normalise(im);
  if (im.bands() == 3) im = im.bandjoin_const({255});
  PixelBuffer px(im.width(), im.height());
  std::size_t n = 0;
  void* mem = im.write_to_memory(&n);
  if (n != px.rgba.size()) {
    g_free(mem);
    throw ImageError("The picture's pixels have an unexpected size");
  }
  std::memcpy(px.rgba.data(), mem, n);
  g_free(mem);
  return px;
}

}  // namespace

void InitVips() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("glyphdock")) throw ImageError("The imaging library cannot be started");
    // Only the library's own, fuzzed loaders; no hand-off to general-purpose converters.
    vips_block_untrusted_set(TRUE);
    // Pictures come and go as byte buffers; the operation cache would only hold on to them.
    vips_cache_set_max(0);
  });
}

struct Picture::Impl {
  // The encoded bytes the picture was read from; null once it was resized.
  std::shared_ptr<const Bytes> bytes;
  ImageFormat sourceFormat = ImageFormat::Png;
  int width = 0;
  int height = 0;
  // A bitmap written from this picture has 32 bits per pixel (clipboard bitmaps, or alpha).
  bool thirtyTwoBits = false;
  // Decoded pixels held in memory (resized pictures, clipboard bitmaps).
  std::optional<VImage> pixels;

  // The whole picture as normalised pixels.
  VImage decodeAll() const {
    if (pixels) return *pixels;
    if (sourceFormat == ImageFormat::Bmp) {
      bool alpha = false;
      const PixelBuffer px = DecodeBmp(*bytes, &alpha);
      return FromRgba(px, alpha);
    }
    try {
      VImage im = VImage::new_from_buffer(bytes->data(), bytes->size(), "",
                                          VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
      return Normalise(im);
    } catch (const VError& e) {
      Rethrow("The picture cannot be decoded", e);
    }
  }
};

// Reads and sets the parts of a Picture that only the codec knows.
struct PictureBackendAccess {
  using Impl = Picture::Impl;
  static const Picture::Impl* impl(const Picture& p) { return p.impl_.get(); }
  static ImageFormat format(const Picture& p) { return p.format_; }
  static Picture make(std::shared_ptr<const Picture::Impl> impl, ImageFormat format) {
    Picture p;
    p.format_ = format;
    p.sourceFormat_ = impl->sourceFormat;
    p.width_ = impl->width;
    p.height_ = impl->height;
    p.hasBytes_ = impl->bytes != nullptr;
    p.impl_ = std::move(impl);
    return p;
  }
};

namespace {

using Access = PictureBackendAccess;
using Impl = PictureBackendAccess::Impl;

Picture Decode(Bytes encoded) {
  InitVips();
  auto impl = std::make_shared<Impl>();
  ImageFormat sniffed;
  if (SniffImageFormat(encoded, sniffed) && sniffed == ImageFormat::Bmp) {
    const BmpInfo info = ReadBmpInfo(encoded);
    impl->width = info.width;
    impl->height = info.height;
    impl->sourceFormat = ImageFormat::Bmp;
    // Bitmaps with 32 bits keep them when written again.
    impl->thirtyTwoBits = encoded.size() > 29 && encoded[28] == 32;
  } else {
    try {
      VImage head = VImage::new_from_buffer(encoded.data(), encoded.size(), "",
                                            VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
      std::string loader;
      if (head.get_typeof("vips-loader") != 0) loader = head.get_string("vips-loader");
      if (!FormatOfLoader(loader, impl->sourceFormat)) throw ImageError("This picture format is not supported");
      impl->width = head.width();
      impl->height = head.height();
    } catch (const VError& e) {
      Rethrow("The picture cannot be decoded", e);
    }
  }
  CheckPixelCount(impl->width, impl->height);
  impl->bytes = std::make_shared<const Bytes>(std::move(encoded));
  const ImageFormat format = impl->sourceFormat;
  return Access::make(std::move(impl), format);
}

Picture FromPixels(const PixelBuffer& px) {
  InitVips();
  if (px.rgba.size() != static_cast<std::size_t>(px.width) * px.height * 4 || px.empty())
    throw ImageError("The bitmap has no pixels");
  CheckPixelCount(px.width, px.height);
  auto impl = std::make_shared<Impl>();
  impl->sourceFormat = ImageFormat::Bmp;
  impl->width = px.width;
  impl->height = px.height;
  impl->thirtyTwoBits = true;
  impl->pixels = FromRgba(px, true).copy_memory();
  return Access::make(std::move(impl), ImageFormat::Bmp);
}

Picture Resized(const Picture& picture, int w, int h) {
  const Impl* impl_ = Access::impl(picture);
  if (!impl_) throw ImageError("There is no picture");
  CheckPixelCount(w, h);
  auto impl = std::make_shared<Impl>();
  impl->sourceFormat = impl_->sourceFormat;
  impl->thirtyTwoBits = impl_->thirtyTwoBits;
  impl->width = w;
  impl->height = h;
  try {
    if (!impl_->pixels && impl_->sourceFormat != ImageFormat::Bmp) {
      // Straight from the encoded bytes, letting the loader shrink while it decodes.
      Blob blob(impl_->bytes->data(), impl_->bytes->size());
      VImage t = VImage::thumbnail_buffer(
          blob.get(), w, VImage::option()->set("height", h)->set("size", VIPS_SIZE_FORCE)->set("no_rotate", true));
      impl->pixels = ExactSize(Normalise(t), w, h).copy_memory();
    } else {
      impl->pixels = ScaleImage(impl_->decodeAll(), w, h).copy_memory();
    }
  } catch (const VError& e) {
    Rethrow("The picture cannot be scaled", e);
  }
  return Access::make(std::move(impl), Access::format(picture));
}

PixelBuffer Pixels(const Picture& picture) {
  const Impl* impl_ = Access::impl(picture);
  if (!impl_) throw ImageError("There is no picture");
  try {
    if (!impl_->pixels && impl_->sourceFormat == ImageFormat::Bmp) return DecodeBmp(*impl_->bytes);
    return ToRgba(impl_->decodeAll());
  } catch (const VError& e) {
    Rethrow("The picture cannot be decoded", e);
  }
}

Picture Decoded(const Picture& picture) {
  const Impl* impl_ = Access::impl(picture);
  if (!impl_) throw ImageError("There is no picture");
  if (impl_->pixels) return picture;
  auto impl = std::make_shared<Impl>();
  impl->sourceFormat = impl_->sourceFormat;
  impl->thirtyTwoBits = impl_->thirtyTwoBits;
  impl->width = impl_->width;
  impl->height = impl_->height;
  try {
    impl->pixels = impl_->decodeAll().copy_memory();
  } catch (const VError& e) {
    Rethrow("The picture cannot be decoded", e);
  }
  return Access::make(std::move(impl), Access::format(picture));
}

Bytes Encode(const Picture& picture) {
  const Impl* impl_ = Access::impl(picture);
  if (!impl_) throw ImageError("There is no picture");
  const ImageFormat format_ = Access::format(picture);
  if (picture.isOriginal()) return *impl_->bytes;
  try {
    VImage im = impl_->decodeAll();
    auto save = [](VipsBlob* b) { return Blob(b).bytes(); };
    switch (format_) {
      case ImageFormat::Bmp: {
        const bool alpha = im.bands() == 4;
        return EncodeBmp(ToRgba(im), impl_->thirtyTwoBits || alpha);
      }
      case ImageFormat::Png:
        return save(im.pngsave_buffer(VImage::option()->set("strip", true)));
      case ImageFormat::Jpeg:
        if (im.bands() == 4) im = im.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
        return save(im.jpegsave_buffer(VImage::option()->set("Q", 90)->set("strip", true)));
      case ImageFormat::Gif:
        // Palette search effort 3 of 10: several times faster than the default, barely larger.
        return save(im.gifsave_buffer(VImage::option()->set("effort", 3)->set("strip", true)));
      case ImageFormat::Tiff:
        return save(im.tiffsave_buffer(
            VImage::option()->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW)->set("strip", true)));
      case ImageFormat::WebP:
        return save(im.webpsave_buffer(VImage::option()->set("Q", 90)->set("strip", true)));
      case ImageFormat::Heif:
        try {
          return save(im.heifsave_buffer(
              VImage::option()->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1)->set("strip", true)));
        } catch (const VError&) {
          // No HEIF encoder on this system: a lossless PNG still opens everywhere.
          return save(im.pngsave_buffer(VImage::option()->set("strip", true)));
        }
    }
  } catch (const VError& e) {
    Rethrow("The picture cannot be encoded", e);
  }
  throw ImageError("Unknown picture format");
}

const CodecBackend kBackend{InitVips, Decode, FromPixels, Resized, Pixels, Decoded, Encode};

}  // namespace
}  // namespace gd

extern "C" __attribute__((visibility("default"))) const gd::CodecBackend* GlyphdockCodecBackend() {
  return &gd::kBackend;
}
