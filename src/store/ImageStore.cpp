/*
 * Turns pictures into image items and reads them back. PrepareImage shrinks a picture into its
 * renditions. StorePreparedImage appends the large and medium ones as encrypted records through an
 * ImageRecordWriter and returns the item payload: a 48-byte ImageHeader plus the PNG thumbnail.
 * AddPrepared then hangs a node carrying that payload into the ItemTree. Reading goes the other
 * way: LoadRenditionBytes follows the header's position and length into the image file, or falls
 * back to the thumbnail when the length is negative.
 */
#include "store/ImageStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "store/FileIo.h"
#include "store/ImageChecksum.h"
#include "store/ImageNaming.h"
#include "store/ImageRecord.h"
#include "store/Text.h"

namespace gd {
namespace {

// The message is built from errno, so callers invoke this straight after the failing system call,
// before anything else can change errno.
[[noreturn]] void FailIo(const std::string& what, const std::filesystem::path& path) {
  throw IoError(what + " " + path.string() + ": " + std::strerror(errno));
}

// Always yields false; callers here set the reason through it and then return nullopt themselves.
bool Unavailable(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

}  // namespace

// --- Header -----------------------------------------------------------------------------------

ImageHeader ImageHeader::Parse(const uint8_t* p) {
  // Fixed little-endian layout over offsets 0 to 47. Values go through signed casts, so a stored
  // 0xFFFFFFFF comes back as -1, the value a default header uses for "absent".
  ImageHeader h;
  h.reserved = GetLE32(p + 0);
  h.checksum = GetLE32(p + 4);
  h.width = static_cast<int32_t>(GetLE32(p + 8));
  h.height = static_cast<int32_t>(GetLE32(p + 12));
  h.largePos = static_cast<int64_t>(GetLE64(p + 16));
  h.largeLen = static_cast<int64_t>(GetLE64(p + 24));
  h.mediumPos = static_cast<int64_t>(GetLE64(p + 32));
  h.mediumLen = static_cast<int64_t>(GetLE64(p + 40));
  return h;
}

// Mirror of Parse: every field goes to the same offset, so parsing the serialized bytes gives back
// an equal header.
void ImageHeader::serialize(uint8_t* p) const {
  PutLE32(p + 0, reserved);
  PutLE32(p + 4, checksum);
  PutLE32(p + 8, static_cast<uint32_t>(width));
  PutLE32(p + 12, static_cast<uint32_t>(height));
  PutLE64(p + 16, static_cast<uint64_t>(largePos));
  PutLE64(p + 24, static_cast<uint64_t>(largeLen));
  PutLE64(p + 32, static_cast<uint64_t>(mediumPos));
  PutLE64(p + 40, static_cast<uint64_t>(mediumLen));
}

ImageHeader ReadImageHeader(const Node& node) {
  // A payload too short for a header yields the default header, all fields -1, so callers see no
  // records.
  if (node.streamPayload.size() < kImageHeaderSize) return ImageHeader{};
  return ImageHeader::Parse(node.streamPayload.data());
}

void WriteImageHeader(Node& node, const ImageHeader& header) {
  // A short payload is padded to 48 bytes before serialize overwrites all of them; bytes past
  // offset 48, such as the thumbnail, are kept.
  if (node.streamPayload.size() < kImageHeaderSize) node.streamPayload.resize(kImageHeaderSize, 0xFF);
  header.serialize(node.streamPayload.data());
}

// --- Sizes ------------------------------------------------------------------------------------

std::pair<int, int> FitSize(int w, int h, int bound) {
  // No bound, or a picture within it on both sides, is returned unchanged. Example: 1000 x 300 at
  // bound 256 takes the next branch: 300 / 1000 * 256 = 76.8, giving 256 x 77.
  if (bound <= 0 || (bound >= w && bound >= h)) return {w, h};
  // Quotient first, in extended precision, then the default rounding mode: ties to even.
  if (w > h) return {bound, static_cast<int>(std::nearbyintl(static_cast<long double>(h) / w * bound))};
  // Taller or square pictures scale the width instead, e.g. 300 x 1000 at 256 gives 77 x 256.
  return {static_cast<int>(std::nearbyintl(static_cast<long double>(w) / h * bound)), bound};
}

PreparedImage PrepareImage(const Picture& picture, int maxSize) {
  PreparedImage out;
  // maxSize 0 keeps the original size, because FitSize returns it unchanged for bound <= 0.
  const auto [w, h] = FitSize(picture.width(), picture.height(), maxSize);
  // A picture shrunk to nothing by an extreme aspect ratio still keeps one pixel.
  const int lw = std::max(w, 1), lh = std::max(h, 1);
  Picture current = (lw == picture.width() && lh == picture.height()) ? picture : picture.resized(lw, lh);
  out.width = lw;
  out.height = lh;
  // Pictures fitting 40 x 40 get no records at all; the thumbnail then carries the whole picture.
  if (lw > kThumbnailSize || lh > kThumbnailSize) {
    out.large = current.encode();
    // Up to 256 x 256, one record serves both renditions, so it is flagged instead of encoded
    // twice.
    if (lw <= kMediumSize && lh <= kMediumSize) {
      out.mediumIsLarge = true;
    } else {
      // Example: a 1000 x 300 large rendition gives a 256 x 77 medium one. current then becomes
      // that smaller picture, so the thumbnail is 77 / 256 * 40 = 12.03, giving 40 x 12.
      const auto [mw, mh] = FitSize(lw, lh, kMediumSize);
      current = current.resized(std::max(mw, 1), std::max(mh, 1));
      out.medium = current.encode();
    }
  }
  const auto [tw, th] = FitSize(current.width(), current.height(), kThumbnailSize);
  // When no shrinking is needed the thumbnail comes from current.decoded() rather than a resize;
  // either way it is forced to PNG.
  Picture thumb = (tw == current.width() && th == current.height()) ? current.decoded()
                                                                     : current.resized(std::max(tw, 1), std::max(th, 1));
  thumb.setFormat(ImageFormat::Png);
  out.thumbnailPng = thumb.encode();
  return out;
}

// --- Writing records ---------------------------------------------------------------------------

ImageRecordWriter::ImageRecordWriter(const std::filesystem::path& imageFile) : path_(imageFile) {
  // There is no O_APPEND; each record is written at the explicit position kept in end_.
  fd_ = ::open(imageFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) FailIo("Cannot open", imageFile);
  // The file end is where the first new record goes; a new file starts at 0.
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) {
    ::close(fd_);
    FailIo("Cannot read", imageFile);
  }
  end_ = end;
}

ImageRecordWriter::~ImageRecordWriter() {
  // Only an opened descriptor is closed; a constructor that threw never reaches the destructor.
  if (fd_ >= 0) ::close(fd_);
}

int64_t ImageRecordWriter::append(ByteView plain, std::u16string_view password, int64_t& len, uint32_t* checksum) {
  // Record layout is an 8-byte length, then the ciphertext; the length counts only the ciphertext,
  // so len equals EncryptedSize(plain.size()).
  Bytes record(8 + EncryptedSize(plain.size()));
  len = static_cast<int64_t>(record.size() - 8);
  PutLE64(record.data(), static_cast<uint64_t>(len));
  EncryptWithPasswordInto(plain, record.data() + 8, password);
  if (checksum) *checksum = ImageChecksum(record.data() + 8, record.size() - 8);
  // end_ advances only after the write returns, so a failed write leaves the next position
  // unchanged.
  const int64_t pos = end_;
  WriteRecordBytes(fd_, record.data(), record.size(), pos, path_);
  end_ += static_cast<int64_t>(record.size());
  return pos;
}

void ImageRecordWriter::flush() {
  if (::fdatasync(fd_) != 0) FailIo("Cannot flush", path_);
}

Bytes StorePreparedImage(const PreparedImage& image, ImageRecordWriter& writer, std::u16string_view password) {
  // The header starts with all fields -1, so renditions that are not written stay marked absent.
  ImageHeader h;
  h.width = image.width;
  h.height = image.height;
  if (!image.large.empty()) {
    // Only the large record gets a checksum, computed over its encrypted bytes without the length
    // prefix.
    h.largePos = writer.append(image.large, password, h.largeLen, &h.checksum);
    if (image.mediumIsLarge) {
      h.mediumPos = h.largePos;
      h.mediumLen = h.largeLen;
    } else if (!image.medium.empty()) {
      h.mediumPos = writer.append(image.medium, password, h.mediumLen);
    }
  }
  Bytes payload(kImageHeaderSize + image.thumbnailPng.size());
  h.serialize(payload.data());
  std::memcpy(payload.data() + kImageHeaderSize, image.thumbnailPng.data(), image.thumbnailPng.size());
  return payload;
}

// --- Adding items -------------------------------------------------------------------------------

namespace {

Node* AddPrepared(ItemTree& tree, Node* folder, const PreparedImage& prepared, std::u16string name,
                  ImageStoreState& state) {
  Bytes payload;
  {
    // The writer lives only in this block, so its descriptor is closed before the node is made.
    ImageRecordWriter writer(state.imageFile);
    payload = StorePreparedImage(prepared, writer, state.password);
    // Records reach disk before any node refers to them. If appending or flushing throws, no node
    // is added.
    writer.flush();
  }
  auto node = MakeNode(kind::Image, std::move(name));
  node->streamPayload = std::move(payload);
  return tree.addChild(folder, std::move(node));
}

}  // namespace

Node* AddImageItemFromFile(ItemTree& tree, Node* folder, const std::filesystem::path& file, int maxSize,
                           ImageStoreState& state) {
  std::error_code ec;
  // If the size cannot be read, the limit check is skipped and reading goes ahead.
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMaxPictureFileBytes) throw ImageError("The picture file is too large (1 GB at most)");
  Picture picture = Picture::Decode(ReadWholeFile(file));
  const PreparedImage prepared = PrepareImage(picture, maxSize);
  return AddPrepared(tree, folder, prepared, MakeImageItemName(folder, Utf8ToUtf16(file.filename().string())), state);
}

Node* AddImageItemFromPixels(ItemTree& tree, Node* folder, const PixelBuffer& pixels, int maxSize,
                             ImageStoreState& state,
                             const std::function<std::chrono::system_clock::time_point()>& clock) {
  // The buffer must hold exactly 4 bytes per pixel: a 3 x 2 bitmap needs 24. Anything else returns
  // null before the file is touched.
  if (pixels.empty() || pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4)
    return nullptr;
  const PreparedImage prepared = PrepareImage(Picture::FromPixels(pixels), maxSize);
  return AddPrepared(tree, folder, prepared, MakeImageItemName(folder, u"FromClipboard", clock), state);
}

// --- Reading ------------------------------------------------------------------------------------

std::optional<Bytes> LoadRenditionBytes(const Node& node, Rendition which, const ImageStoreState& state,
                                        std::string* why) {
  if (node.streamPayload.size() < kImageHeaderSize) {
    Unavailable(why, "The item has no picture");
    return std::nullopt;
  }
  const ImageHeader h = ReadImageHeader(node);
  // When one record serves both renditions, the medium fields equal the large ones.
  const int64_t pos = which == Rendition::Large ? h.largePos : h.mediumPos;
  const int64_t len = which == Rendition::Large ? h.largeLen : h.mediumLen;
  // A negative length means there is no record, and the thumbnail after the header stands in,
  // unless the payload is only a header.
  if (len < 0) {
    if (node.streamPayload.size() == kImageHeaderSize) {
      Unavailable(why, "The item has no picture");
      return std::nullopt;
    }
    return Bytes(node.streamPayload.begin() + kImageHeaderSize, node.streamPayload.end());
  }
  std::error_code ec;
  // exists() with an error code also returns false on error, so an unreadable path is reported as
  // missing.
  if (!std::filesystem::exists(state.imageFile, ec)) {
    Unavailable(why, "The image file is missing");
    return std::nullopt;
  }
  InputFile file(state.imageFile);
  // The result of reading the record, nullopt included, is passed straight through.
  return ReadImageRecord(file, pos, len, state.password, why);
}

namespace {

std::optional<Picture> LoadRendition(const Node& node, Rendition which, const ImageStoreState& state,
                                     std::string* why) {
  auto bytes = LoadRenditionBytes(node, which, state, why);
  if (!bytes) return std::nullopt;
  return Picture::Decode(std::move(*bytes));
}

}  // namespace

std::optional<Picture> LoadLargeImage(const Node& node, const ImageStoreState& state, std::string* why) {
  return LoadRendition(node, Rendition::Large, state, why);
}

std::optional<Picture> LoadMediumImage(const Node& node, const ImageStoreState& state, std::string* why) {
  return LoadRendition(node, Rendition::Medium, state, why);
}

Picture LoadThumbnail(ByteView payload) {
  // A payload of exactly 48 bytes has a header but no thumbnail, so it is refused too.
  if (payload.size() <= kImageHeaderSize) throw ImageError("The item has no thumbnail");
  return Picture::Decode(Bytes(payload.begin() + kImageHeaderSize, payload.end()));
}

// --- Saving -------------------------------------------------------------------------------------

void SetFormatByExtension(Picture& picture, const std::filesystem::path& fileName) {
  // The comparison is made after UpperAZ, so .Png and .PNG match alike; other extensions leave the
  // format unchanged.
  const std::u16string ext = UpperAZ(Utf8ToUtf16(fileName.extension().string()));
  if (ext == u".BMP") picture.setFormat(ImageFormat::Bmp);
  else if (ext == u".PNG") picture.setFormat(ImageFormat::Png);
  else if (ext == u".JPG" || ext == u".JPEG") picture.setFormat(ImageFormat::Jpeg);
  else if (ext == u".GIF") picture.setFormat(ImageFormat::Gif);
  else if (ext == u".TIF" || ext == u".TIFF") picture.setFormat(ImageFormat::Tiff);
}

bool SaveLargeImageToFile(const Node& node, const std::filesystem::path& fileName, const ImageStoreState& state,
                          std::string* why) {
  auto picture = LoadLargeImage(node, state, why);
  if (!picture) return false;
  SetFormatByExtension(*picture, fileName);
  const Bytes data = picture->encode();
  // Only decoding, encoding or writing errors escape as exceptions; false means only an
  // unavailable picture.
  WriteFileAtomically(fileName, data);
  return true;
}

// --- Drawing ------------------------------------------------------------------------------------

void DrawThumbnail(const Node& node, PixelBuffer& bitmap, uint32_t background) {
  // 0xAARRGGBB is turned into RGBA bytes: red from bits 16-23, green 8-15, blue 0-7, alpha 24-31.
  const uint8_t bg[4] = {static_cast<uint8_t>(background >> 16), static_cast<uint8_t>(background >> 8),
                         static_cast<uint8_t>(background), static_cast<uint8_t>(background >> 24)};
  for (std::size_t i = 0; i + 3 < bitmap.rgba.size(); i += 4) std::memcpy(&bitmap.rgba[i], bg, 4);
  PixelBuffer thumb;
  try {
    // Any ImageError, including a missing thumbnail, stops here with only the background filled.
    thumb = LoadThumbnail(node.streamPayload).pixels();
  } catch (const ImageError&) {
    return;
  }
  // Centring example: a 40 x 12 thumbnail on a 48 x 48 bitmap lands at (4, 18). Offsets turn
  // negative for larger thumbnails, and pixels outside the bitmap are skipped.
  const int x0 = (bitmap.width - thumb.width) / 2;
  const int y0 = (bitmap.height - thumb.height) / 2;
  for (int y = 0; y < thumb.height; ++y) {
    const int ty = y0 + y;
    if (ty < 0 || ty >= bitmap.height) continue;
    for (int x = 0; x < thumb.width; ++x) {
      const int tx = x0 + x;
      if (tx < 0 || tx >= bitmap.width) continue;
      const uint8_t* s = thumb.pixel(x, y);
      uint8_t* d = bitmap.pixel(tx, ty);
      const unsigned a = s[3];
      // Blend with rounding: alpha 128, source 255 and destination 0 give (255 * 128 + 127) / 255
      // = 128.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
      // Output alpha is a + d * (255 - a) / 255, rounded; an opaque source gives 255.
      d[3] = static_cast<uint8_t>(a + (d[3] * (255 - a) + 127) / 255);
    }
  }
}

// --- Deleting -----------------------------------------------------------------------------------

void DeleteItemTree(ItemTree& tree, Node* node, ImageStoreState& state) {
  if (!node) return;
  bool image = false;
  // The node itself is checked first, and the walk stops at the first image item found.
  std::vector<const Node*> stack{node};
  while (!stack.empty() && !image) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->imageIndex == kind::Image) image = true;
    for (const auto& c : n->children()) stack.push_back(c.get());
  }
  // Removal destroys the subtree, so the walk must finish before it.
  tree.remove(node);
  if (image) state.imagesDeleted = true;
}

}  // namespace gd
