// Image items (kind 15) and the image file Images.db.
//
// An image item's payload is a 48-byte ImageHeader followed by its thumbnail (at most 40 x 40,
// PNG). The large rendition (the picture as stored) and the medium one (at most 256 x 256)
// live encrypted in Images.db, a plain sequence of records [int64 L][L bytes of password
// cipher output]; the header points at them. Records are only ever appended; the file is
// rewritten as a whole only by CompactImageFile and ChangePassword (ImageRewrite.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "store/Cipher.h"
#include "store/ImageCodec.h"
#include "store/ImageStoreState.h"
#include "store/ItemTree.h"

namespace gd {

inline constexpr std::size_t kImageHeaderSize = 48;
inline constexpr int kThumbnailSize = 40;
inline constexpr int kMediumSize = 256;
// Picture files larger than this are refused before they are read.
inline constexpr uint64_t kMaxPictureFileBytes = uint64_t{1} << 30;

struct ImageHeader {
  uint32_t reserved = 0xFFFFFFFFu;
  uint32_t checksum = 0xFFFFFFFFu;  // register over the large record's encrypted bytes
  int32_t width = -1;               // of the large rendition
  int32_t height = -1;
  int64_t largePos = -1;
  int64_t largeLen = -1;
  int64_t mediumPos = -1;
  int64_t mediumLen = -1;

  static ImageHeader Parse(const uint8_t* p);
  void serialize(uint8_t* p) const;
  bool operator==(const ImageHeader&) const = default;
};

// The header at the front of the payload; all ones when the payload is shorter than a header.
ImageHeader ReadImageHeader(const Node& node);
// Overwrites the first 48 bytes of the payload (growing a shorter payload).
void WriteImageHeader(Node& node, const ImageHeader& header);

// The size that fits (w, h) into bound x bound, keeping the aspect ratio; unchanged when it
// already fits or bound <= 0. The other side is rounded to nearest, ties to even.
std::pair<int, int> FitSize(int w, int h, int bound);

// The renditions of a new image item, encoded and ready to be stored.
struct PreparedImage {
  int width = 0;             // large rendition
  int height = 0;
  Bytes large;               // empty when the picture fits 40 x 40 (no records)
  Bytes medium;              // empty when there is no separate medium record
  bool mediumIsLarge = false;  // the picture fits 256 x 256: one record serves both
  Bytes thumbnailPng;
};

// Steps of adding a picture that need no file: fitting to maxSize (0: no resizing), the large
// rendition (the picture's own bytes when not resized), the medium one and the thumbnail.
PreparedImage PrepareImage(const Picture& picture, int maxSize);

// Appends records to Images.db (created when missing), each [int64 L][encrypted bytes].
class ImageRecordWriter {
 public:
  explicit ImageRecordWriter(const std::filesystem::path& imageFile);  // throws IoError
  ~ImageRecordWriter();
  ImageRecordWriter(const ImageRecordWriter&) = delete;
  ImageRecordWriter& operator=(const ImageRecordWriter&) = delete;
  // Encrypts `plain` under `password` and appends it; returns the record's position and sets
  // `len` to the encrypted length and, if given, `checksum` to the register over those bytes.
  int64_t append(ByteView plain, std::u16string_view password, int64_t& len, uint32_t* checksum = nullptr);
  // The position the next record will get.
  int64_t end() const { return end_; }
  // Flushes what was appended to disk. Throws IoError.
  void flush();

 private:
  int fd_ = -1;
  int64_t end_ = 0;
  std::filesystem::path path_;
};

// Writes the prepared records and builds the payload (header + thumbnail).
Bytes StorePreparedImage(const PreparedImage& image, ImageRecordWriter& writer, std::u16string_view password);

// Adds an image item as the last child of `folder`, named MakeImageItemName(folder, the file
// name). Throws ImageError when the file is no readable picture and IoError on input/output
// failures; records written before a failure stay unreferenced in the file.
Node* AddImageItemFromFile(ItemTree& tree, Node* folder, const std::filesystem::path& file, int maxSize,
                           ImageStoreState& state);
// Adds a clipboard bitmap (stored as a 32-bit BMP) named "FromClipboard-hhnnsszzz". Returns
// null, writing nothing, when the bitmap has no pixels.
Node* AddImageItemFromPixels(ItemTree& tree, Node* folder, const PixelBuffer& pixels, int maxSize,
                             ImageStoreState& state,
                             const std::function<std::chrono::system_clock::time_point()>& clock = {});

enum class Rendition { Large, Medium };

// The encoded bytes of a rendition as stored: the decrypted record, or the thumbnail when the
// item has no record. nullopt when it is unavailable (no payload, no image file, a record that
// does not match its header or does not fit in the file); `why` then says why.
std::optional<Bytes> LoadRenditionBytes(const Node& node, Rendition which, const ImageStoreState& state,
                                        std::string* why = nullptr);
// The large and medium renditions as pictures, or nullopt when unavailable. Throws ImageError
// when the bytes do not decode (for example under a wrong password).
std::optional<Picture> LoadLargeImage(const Node& node, const ImageStoreState& state, std::string* why = nullptr);
std::optional<Picture> LoadMediumImage(const Node& node, const ImageStoreState& state, std::string* why = nullptr);
// The thumbnail from a payload (bytes from offset 48). Throws ImageError.
Picture LoadThumbnail(ByteView payload);

// Chooses the encoder from the file name's extension (letter case ignored): .bmp, .png,
// .jpg/.jpeg, .gif, .tif/.tiff; any other keeps the picture's format.
void SetFormatByExtension(Picture& picture, const std::filesystem::path& fileName);
// Saves the large rendition to `fileName` in the format its extension selects (the stored
// bytes themselves when that is the stored format). False when the picture is unavailable.
// Writing errors throw IoError; a file that does not decode throws ImageError.
bool SaveLargeImageToFile(const Node& node, const std::filesystem::path& fileName, const ImageStoreState& state,
                          std::string* why = nullptr);

// Fills `bitmap` with `background` (0xAARRGGBB) and draws the thumbnail unscaled and centred
// on it, blended by its alpha. A thumbnail that does not decode leaves the background.
void DrawThumbnail(const Node& node, PixelBuffer& bitmap, uint32_t background);

// Deletes the node and everything below it; raises state.imagesDeleted when an image item
// was among them (their records wait in Images.db for CompactImageFile).
void DeleteItemTree(ItemTree& tree, Node* node, ImageStoreState& state);

}  // namespace gd
