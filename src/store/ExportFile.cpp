/*
 * Writes node records to export files and reads them back into a tree. Writing takes the nodes in
 * preorder (an explicit stack for a folder, tree.preorder() for all data), and WriteRecord sends
 * each through RecordWriter into a TempFileOutput that commit() puts in place only after the last
 * record. Reading goes through RecordReader's buffered window: ReadRecord fills a ParsedRecord,
 * ReadExportRecords places it relative to the node placed before it by its level, and
 * StorePictures encrypts image pictures into the image file. Every number is a little-endian
 * 32-bit value; texts and blobs are a byte length followed by the bytes.
 */
#include "store/ExportFile.h"

#include <cstring>
#include <limits>
#include <optional>

#include "store/DataFile.h"
#include "store/FileIo.h"
#include "store/ImageCodec.h"
#include "store/ImageNaming.h"
#include "store/ImageRecord.h"
#include "store/ImageStore.h"

namespace gd {
namespace {

// Lengths are stored as signed 32-bit values, so a block longer than 2^31-1 bytes cannot be
// written.
constexpr uint64_t kMaxInt32 = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

// --- Writing ------------------------------------------------------------------------------------

class RecordWriter {
 public:
  explicit RecordWriter(TempFileOutput& out) : out_(out) {}
  void i32(int32_t v) {
    uint8_t b[4];
    PutLE32(b, static_cast<uint32_t>(v));
    out_.write(b, 4);
  }
  void length(uint64_t n) {
    if (n > kMaxInt32) throw IoError("An item is too large for an export file (2 GB at most)");
    i32(static_cast<int32_t>(n));
  }
  void utf16(std::u16string_view s) {
    // The length counts bytes, two per code unit: u"ab" is written as 4, then 61 00 62 00.
    length(s.size() * 2);
    for (char16_t c : s) {
      const uint8_t b[2] = {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)};
      out_.write(b, 2);
    }
  }
  void block(ByteView b) {
    length(b.size());
    out_.write(b.data(), b.size());
  }
  void raw(const void* p, std::size_t n) { out_.write(p, n); }

 private:
  TempFileOutput& out_;
};

// A rendition as encoded picture bytes, when it can be read and looks like a picture.
std::optional<Bytes> ExportablePicture(const Node& node, Rendition which, const ImageStoreState& state) {
  auto bytes = LoadRenditionBytes(node, which, state);
  if (!bytes) return std::nullopt;
  try {
    // The header is enough to know the bytes decode to a picture (a wrong password would not).
    Picture::Decode(*bytes);
  } catch (const ImageError&) {
    return std::nullopt;
  }
  return bytes;
}

// The medium rendition is the large record itself.
bool MediumIsLarge(const ImageHeader& h) { return h.mediumPos == h.largePos && h.mediumLen == h.largeLen; }

// Field order here is the order ReadRecord expects: level, the five index fields, the name, then a
// payload chosen by imageIndex, which serves as the node kind.
void WriteRecord(RecordWriter& w, const Node& n, int32_t level, const ImageStoreState& state, ExportResult& result) {
  w.i32(level);
  w.i32(n.imageIndex);
  w.i32(n.selectedIndex);
  w.i32(n.stateIndex);
  w.i32(n.expandedImageIndex);
  w.i32(n.overlayIndex);
  w.utf16(n.text);
  if (n.imageIndex == kind::Image) {
    w.block(n.streamPayload);
    const ImageHeader stored = ReadImageHeader(n);
    // `stored` keeps the header as saved, while `h` is what gets written: a rendition that cannot
    // be exported gets -1 in `h`, so the reader does not expect a block for it.
    ImageHeader h = stored;
    // The pictures travel as the encoded bytes stored for them, in their own format: the
    // same picture a decode and re-encode would give, without the loss of a second encoding.
    std::optional<Bytes> large, medium;
    if (h.largeLen != -1) {
      large = ExportablePicture(n, Rendition::Large, state);
      if (!large) h.largePos = h.largeLen = -1;
    }
    if (h.mediumLen != -1) {
      // When the medium rendition is the large record, the large bytes are reused instead of being
      // read a second time; both blocks are still written, and StorePictures joins them again on
      // import.
      const bool shared = large && MediumIsLarge(stored);
      medium = shared ? large : ExportablePicture(n, Rendition::Medium, state);
      if (!medium) h.mediumPos = h.mediumLen = -1;
    }
    // The item is reported by name when a rendition the stored header had was dropped.
    if ((h.largeLen == -1 && stored.largeLen != -1) || (h.mediumLen == -1 && stored.mediumLen != -1))
      result.missingPictures.push_back(n.text);
    uint8_t raw[kImageHeaderSize];
    h.serialize(raw);
    w.raw(raw, sizeof raw);
    // Large before medium, each only when present, matching the -1 checks in ReadRecord.
    if (large) w.block(*large);
    if (medium) w.block(*medium);
  } else if (n.imageIndex == kind::Stream) {
    w.block(n.streamPayload);
  } else {
    w.utf16(n.textPayloadView());
  }
  ++result.records;
}

// The all-data header begins like the Data.db header (both signatures, version, header size) with
// the digest text of an empty string at offset 24 as UTF-16LE; every byte not set stays zero. On
// import, ImportAllData checks only the two signatures.
void AllDataHeader(uint8_t (&h)[kAllDataHeaderSize]) {
  std::memset(h, 0, sizeof h);
  PutLE32(h + 0, kDataSignature1);
  PutLE32(h + 4, kDataSignature2);
  PutLE32(h + 8, static_cast<uint32_t>(kDataVersion));
  PutLE32(h + 12, static_cast<uint32_t>(kDataHeaderSize));
  const std::u16string empty = MD5HexText(u"");
  for (std::size_t i = 0; i < empty.size(); ++i) {
    h[24 + 2 * i] = static_cast<uint8_t>(empty[i] & 0xFF);
    h[24 + 2 * i + 1] = static_cast<uint8_t>(empty[i] >> 8);
  }
}

// --- Reading ------------------------------------------------------------------------------------

// Sequential reads through a window, so that small fields do not each cost a system call.
class RecordReader {
 public:
  // `pos_` is an absolute file offset; the window holds up to 256 KiB starting at `winStart_`.
  RecordReader(InputFile& f, uint64_t pos) : f_(f), pos_(pos) {}
  uint64_t position() const { return pos_; }
  uint64_t remaining() const { return pos_ < f_.size() ? f_.size() - pos_ : 0; }
  bool read(void* out, std::size_t n) {
    // A read longer than what is left fails before anything is copied or `pos_` moves.
    if (n > remaining()) return false;
    auto* p = static_cast<uint8_t*>(out);
    while (n > 0) {
      // The window starts empty, so the first read fills it; it is refilled whenever `pos_` leaves
      // it.
      if (pos_ < winStart_ || pos_ >= winStart_ + win_.size()) fill();
      const std::size_t at = static_cast<std::size_t>(pos_ - winStart_);
      const std::size_t take = std::min(n, win_.size() - at);
      // This happens when readAt returned fewer bytes than the file size promised, and it stops
      // the loop from spinning.
      if (take == 0) return false;
      std::memcpy(p, win_.data() + at, take);
      p += take;
      n -= take;
      pos_ += take;
    }
    return true;
  }
  bool i32(int32_t& v) {
    uint8_t b[4];
    if (!read(b, 4)) return false;
    v = static_cast<int32_t>(GetLE32(b));
    return true;
  }

 private:
  void fill() {
    // The window is sized to what is left, then cut to what readAt actually delivered.
    win_.resize(static_cast<std::size_t>(std::min<uint64_t>(kWindow, remaining())));
    winStart_ = pos_;
    win_.resize(f_.readAt(pos_, win_.data(), win_.size()));
  }
  static constexpr std::size_t kWindow = 256 << 10;
  InputFile& f_;
  uint64_t pos_;
  Bytes win_;
  uint64_t winStart_ = 0;
};

// These texts become ImportResult::error.
constexpr const char* kCutShort = "The file ends in the middle of an item";
constexpr const char* kBadLength = "The file holds an impossible length";

// `fields` holds imageIndex, selectedIndex, stateIndex, expandedImageIndex and overlayIndex, in
// the order they are written; `large` and `medium` are set only when the header's length for them
// is not -1.
struct ParsedRecord {
  int32_t level = 0;
  int32_t fields[5] = {};
  std::u16string name;
  Bytes stream;
  std::u16string text;
  ImageHeader header;
  std::optional<Bytes> large, medium;
};

std::u16string FromUtf16(const Bytes& b) {
  std::u16string s(b.size() / 2, u'\0');
  // An odd trailing byte is dropped, since the size is halved.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  return s;
}

// Reads a length-prefixed block, the length checked against what the file still holds
// before anything is allocated.
const char* ReadBlock(RecordReader& r, Bytes& out) {
  int32_t n;
  if (!r.i32(n)) return kCutShort;
  // A negative length is corruption, not a short file; a length larger than what remains is
  // treated as a cut-off file, so a damaged length never allocates more than the file holds.
  if (n < 0) return kBadLength;
  if (static_cast<uint64_t>(n) > r.remaining()) return kCutShort;
  out.resize(static_cast<std::size_t>(n));
  if (!r.read(out.data(), out.size())) return kCutShort;
  return nullptr;
}

// Reads one whole record; returns an error text or null.
const char* ReadRecord(RecordReader& r, ParsedRecord& rec) {
  if (!r.i32(rec.level)) return kCutShort;
  for (auto& f : rec.fields)
    if (!r.i32(f)) return kCutShort;
  Bytes b;
  if (const char* e = ReadBlock(r, b)) return e;
  rec.name = FromUtf16(b);
  const int32_t k = rec.fields[0];
  if (k == kind::Image) {
    if (const char* e = ReadBlock(r, rec.stream)) return e;
    uint8_t raw[kImageHeaderSize];
    if (!r.read(raw, sizeof raw)) return kCutShort;
    // The lengths in this header only say whether a block follows; the block's own length prefix
    // gives its size.
    rec.header = ImageHeader::Parse(raw);
    if (rec.header.largeLen != -1) {
      rec.large.emplace();
      if (const char* e = ReadBlock(r, *rec.large)) return e;
    }
    if (rec.header.mediumLen != -1) {
      rec.medium.emplace();
      if (const char* e = ReadBlock(r, *rec.medium)) return e;
    }
  } else if (k == kind::Stream) {
    if (const char* e = ReadBlock(r, rec.stream)) return e;
  } else {
    if (const char* e = ReadBlock(r, b)) return e;
    rec.text = FromUtf16(b);
  }
  return nullptr;
}

// Encrypts the record's pictures into the image file and sets its header into the payload.
void StorePictures(ParsedRecord& rec, ImageRecordWriter& images, std::u16string_view password) {
  ImageHeader h = rec.header;
  // The checksum starts at all ones and is handed only to the large append.
  h.checksum = 0xFFFFFFFFu;
  if (rec.large) h.largePos = images.append(*rec.large, password, h.largeLen, &h.checksum);
  if (rec.medium) {
    // WriteRecord writes both blocks even when the medium rendition is the large record; equal
    // bytes point both renditions at one appended record again.
    if (rec.large && *rec.medium == *rec.large) {
      // The same picture twice (a picture that fits 256 x 256): one record serves both.
      h.mediumPos = h.largePos;
      h.mediumLen = h.largeLen;
    } else {
      h.mediumPos = images.append(*rec.medium, password, h.mediumLen);
    }
  }
  // The image header is written over the start of the stream payload, so a shorter payload is
  // padded with 0xFF bytes first.
  if (rec.stream.size() < kImageHeaderSize) rec.stream.resize(kImageHeaderSize, 0xFF);
  h.serialize(rec.stream.data());
}

}  // namespace

ExportResult WriteFolderExport(const Node& node, const std::filesystem::path& file, const ImageStoreState& state) {
  ExportResult result;
  std::vector<std::pair<const Node*, int32_t>> order;
  // Children are pushed in reverse so they pop in order, giving preorder: for A with children B
  // and C, the output is A 0, then B and its subtree at 1 and below, then C at 1.
  std::vector<std::pair<const Node*, int32_t>> stack{{&node, 0}};
  while (!stack.empty()) {
    auto [n, level] = stack.back();
    stack.pop_back();
    order.push_back({n, level});
    for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) stack.push_back({it->get(), level + 1});
  }
  ProgressScope bar(state.progress, progress::Exporting, static_cast<int64_t>(order.size()) - 1);
  TempFileOutput out(file, TempSiblingOf(file));
  RecordWriter w(out);
  for (std::size_t i = 0; i < order.size(); ++i) {
    bar.move(static_cast<int64_t>(i));
    WriteRecord(w, *order[i].first, order[i].second, state, result);
  }
  // Nothing replaces `file` unless every record was written; an exception from WriteRecord skips
  // this.
  out.commit();
  return result;
}

ExportResult WriteAllDataExport(const ItemTree& tree, const std::filesystem::path& file,
                                const ImageStoreState& state) {
  ExportResult result;
  const auto& order = tree.preorder();
  ProgressScope bar(state.progress, progress::Exporting, static_cast<int64_t>(order.size()));
  TempFileOutput out(file, TempSiblingOf(file));
  uint8_t header[kAllDataHeaderSize];
  AllDataHeader(header);
  out.write(header, sizeof header);
  RecordWriter w(out);
  for (std::size_t i = 0; i < order.size(); ++i) {
    bar.move(static_cast<int64_t>(i));
    // Levels here are absolute depths, unlike the folder export's levels relative to its root.
    WriteRecord(w, *order[i], order[i]->level(), state, result);
  }
  out.commit();
  return result;
}

ImportResult ReadExportRecords(ItemTree& tree, Node* target, InputFile& file, uint64_t offset,
                               ImageRecordWriter& images, ImageStoreState& state) {
  ImportResult result;
  TreeBatch batch(tree);
  // Progress is counted in thousands of bytes.
  ProgressScope bar(state.progress, progress::Importing, static_cast<int64_t>(file.size() / 1000));
  RecordReader r(file, offset);
  Node* prev = nullptr;
  int levelOffset = 0;  // added to stored levels once the first node is placed
  int rootDepth = 0;    // no node may be placed above the first one's depth
  while (r.remaining() > 0) {
    bar.move(static_cast<int64_t>(r.position() / 1000));
    ParsedRecord rec;
    if (const char* e = ReadRecord(r, rec)) {
      result.error = e;
      break;
    }
    Node* parent = nullptr;
    // The first record's stored level is ignored: it always goes under `target`, or at the top
    // level without one.
    if (!prev) {
      parent = target;
      rootDepth = target ? target->level() + 1 : 0;
      levelOffset = rootDepth;
    } else {
      // This is computed in 64 bits so a huge stored level cannot overflow when the offset is
      // added. Example: a target at level 2 gives offset 3, so stored levels 0, 1, 1, 2 become 3,
      // 4, 4, 5.
      const int64_t l = static_cast<int64_t>(rec.level) + levelOffset;
      const int p = prev->level();
      if (l < rootDepth || l > p + 1) {
        result.endedAtLevelJump = true;
        break;
      }
      if (l == p + 1) {
        parent = prev;
      } else if (l == p) {
        parent = prev->parent();
      } else {
        // Going up: with prev at level 5 and l of 3, the walk stops at prev's ancestor at level 3,
        // and the new node becomes that ancestor's sibling.
        Node* n = prev->parent();
        while (n && n->level() > l) n = n->parent();
        parent = n ? n->parent() : nullptr;
      }
    }
    auto node = std::make_unique<Node>();
    node->imageIndex = rec.fields[0];
    node->selectedIndex = rec.fields[1];
    node->stateIndex = rec.fields[2];
    node->expandedImageIndex = rec.fields[3];
    node->overlayIndex = rec.fields[4];
    // Only the first node is renamed, and only among the target's children; the nodes below it
    // keep their names.
    node->text = prev || !target ? rec.name : MakeUniqueName(rec.name, target);
    if (rec.fields[0] == kind::Image) {
      try {
        StorePictures(rec, images, state.password);
      } catch (...) {
        // Whatever reached the image file is not referred to by anything.
        state.imagesDeleted = true;
        throw;
      }
    }
    if (HasStreamPayload(rec.fields[0])) node->streamPayload = std::move(rec.stream);
    else node->textPayload = std::move(rec.text);
    // The placed node becomes `prev`, against which the next record's level is checked.
    prev = tree.addChild(parent, std::move(node));
    if (!result.first) result.first = prev;
    ++result.nodes;
  }
  return result;
}

ImportResult ImportFolder(ItemTree& tree, Node* target, const std::filesystem::path& file, ImageStoreState& state) {
  // Folder exports have no header, so records start at offset 0.
  InputFile in(file);
  ImageRecordWriter images(state.imageFile);
  ImportResult result = ReadExportRecords(tree, target, in, 0, images, state);
  // Pictures appended while reading are flushed before the result is returned.
  images.flush();
  return result;
}

ImportResult ImportAllData(ItemTree& tree, const std::filesystem::path& file, ImageStoreState& state) {
  InputFile in(file);
  uint8_t head[8] = {};
  ImportResult result;
  // The two signatures and a minimal size are all that is checked.
  if (in.size() < kAllDataHeaderSize || !in.readExactly(0, head, 8) || GetLE32(head) != kDataSignature1 ||
      GetLE32(head + 4) != kDataSignature2) {
    result.error = "The file is not an all-data export file";
    return result;
  }
  ImageRecordWriter images(state.imageFile);
  ItemTree imported;
  // Records go into a separate tree with no target, so `tree` is untouched until the move below.
  result = ReadExportRecords(imported, nullptr, in, kAllDataHeaderSize, images, state);
  images.flush();
  // Only a failure before the first node leaves `tree` as it was. A file holding just the header
  // reads no nodes and no error, so it replaces the tree with an empty one.
  if (result.nodes == 0 && !result.error.empty()) return result;
  bool hadPictures = false;
  for (const Node* n : tree.preorder())
    if (n->imageIndex == kind::Image) hadPictures = true;
  if (hadPictures) state.imagesDeleted = true;
  TreeBatch batch(tree);
  // The move into `tree` happens inside the batch scope.
  tree = std::move(imported);
  return result;
}

}  // namespace gd
