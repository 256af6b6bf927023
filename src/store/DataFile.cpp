/*
 * Writes and reads the encrypted data file: a fixed header with two signatures, version, header
 * size, payload size and three UTF-16 digest fields (password, content, header), then an 8-byte
 * plain length and the AES cipher of the node stream. Writing lays the nodes of tree.preorder()
 * out as the node stream, digests it with MD5, encrypts it in place and fills the header last.
 * Reading checks the header against its own digest and the sizes against the file, decrypts in
 * place, then digests and parses the plain bytes, keeping the tree only if both succeed. Streams
 * of 1 MiB or more digest on a second thread alongside the other work.
 */
#include "store/DataFile.h"

#include <sys/mman.h>

#include <atomic>
#include <bit>
#include <cstring>
#include <future>
#include <memory>
#include <limits>

#include "store/FileIo.h"
#include "store/Text.h"

namespace gd {
namespace {

// Each digest field is 33 UTF-16 units, 66 bytes: 32 hex digits plus a zero end unit, so the
// fields sit at 24..89, 90..155 and 156..221.
constexpr int kDigestOffsetPassword = 24;
constexpr int kDigestOffsetContent = 90;
constexpr int kDigestOffsetHeader = 156;
constexpr int kDigestUnits = 33;
constexpr uint64_t kMaxStream = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

std::u16string ReadDigest(const uint8_t* p) {
  std::u16string s;
  for (int i = 0; i < kDigestUnits; ++i) {
    const char16_t u = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    // A zero unit ends the digest; a field of 33 non-zero units is read whole.
    if (u == 0) break;
    s.push_back(u);
  }
  return s;
}

void PutDigest(uint8_t* p, std::u16string_view d) {
  // Zeroes the field first so a shorter digest stays terminated; longer text is cut at 33 units.
  std::memset(p, 0, kDigestUnits * 2);
  for (std::size_t i = 0; i < d.size() && i < kDigestUnits; ++i) {
    p[2 * i] = static_cast<uint8_t>(d[i] & 0xFF);
    p[2 * i + 1] = static_cast<uint8_t>(d[i] >> 8);
  }
}

std::u16string Decimal(int64_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

std::u16string ReadUtf16(const uint8_t* p, std::size_t bytes) {
  // An odd byte count drops the last byte: 5 bytes give 2 units.
  std::u16string s(bytes / 2, u'\0');
  if (!s.empty()) std::memcpy(s.data(), p, s.size() * 2);
  return s;
}

void FillHeader(uint8_t (&raw)[kDataHeaderSize], std::u16string_view password, int64_t payloadSize,
                std::u16string_view contentDigest) {
  std::memset(raw, 0, sizeof raw);
  PutLE32(raw + 0, kDataSignature1);
  PutLE32(raw + 4, kDataSignature2);
  PutLE32(raw + 8, static_cast<uint32_t>(kDataVersion));
  PutLE32(raw + 12, static_cast<uint32_t>(kDataHeaderSize));
  PutLE64(raw + 16, static_cast<uint64_t>(payloadSize));
  PutDigest(raw + kDigestOffsetPassword, MD5HexText(password));
  PutDigest(raw + kDigestOffsetContent, contentDigest);
  // Filled last, from the header parsed back out of these same bytes, so the digest covers exactly
  // what a reader will parse; the digest field is not part of the digested text.
  PutDigest(raw + kDigestOffsetHeader, ComputeHeaderDigest(ParseDataFileHeader(raw)));
}

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace

DataFileHeader ParseDataFileHeader(const uint8_t (&raw)[kDataHeaderSize]) {
  DataFileHeader h;
  h.signature1 = GetLE32(raw + 0);
  h.signature2 = GetLE32(raw + 4);
  h.version = static_cast<int32_t>(GetLE32(raw + 8));
  h.headerSize = static_cast<int32_t>(GetLE32(raw + 12));
  h.payloadSize = static_cast<int64_t>(GetLE64(raw + 16));
  h.passwordDigest = ReadDigest(raw + kDigestOffsetPassword);
  h.contentDigest = ReadDigest(raw + kDigestOffsetContent);
  h.headerDigest = ReadDigest(raw + kDigestOffsetHeader);
  return h;
}

std::u16string HeaderDigestText(const DataFileHeader& h) {
  // The two signatures form one 64-bit value, signature2 high, printed as signed decimal; all
  // parts are joined without separators.
  const int64_t signatures = static_cast<int64_t>(static_cast<uint64_t>(h.signature2) << 32 | h.signature1);
  return Decimal(signatures) + Decimal(h.version) + Decimal(h.headerSize) + Decimal(h.payloadSize) +
         h.passwordDigest + h.contentDigest;
}

std::u16string ComputeHeaderDigest(const DataFileHeader& h) { return MD5HexText(HeaderDigestText(h)); }

namespace {

// Size of the plain node stream of a tree.
uint64_t NodeStreamSize(const std::vector<Node*>& order) {
  uint64_t total = 0;
  for (const Node* n : order) {
    // Eight int32 fields (32 bytes) per node plus the name at 2 bytes per unit and the payload: a
    // node named "AB" with text payload "xyz" takes 32 + 4 + 6 = 42 bytes.
    total += 8 * 4 + n->text.size() * 2;
    total += n->hasStreamPayload() ? n->streamPayload.size() : n->textPayloadView().size() * 2;
  }
  return total;
}

uint8_t* PutI32(uint8_t* p, int32_t v) {
  PutLE32(p, static_cast<uint32_t>(v));
  return p + 4;
}

uint8_t* PutUnits(uint8_t* p, std::u16string_view s) {
  // memcpy of char16_t yields UTF-16LE only on a little-endian machine, hence the check.
  static_assert(std::endian::native == std::endian::little, "the files are little-endian");
  if (!s.empty()) std::memcpy(p, s.data(), s.size() * 2);
  return p + s.size() * 2;
}

// Writes the node stream of `order` (exactly NodeStreamSize bytes) at `p`. When `written` is
// given, it tells another thread, now and then, how many bytes are complete.
void WriteNodeStream(const std::vector<Node*>& order, uint8_t* p, std::atomic<std::size_t>* written = nullptr) {
  uint8_t* const start = p;
  std::size_t announced = 0;
  for (const Node* n : order) {
    // Record order: level, the five indices, name byte length, name, payload byte length, payload;
    // ParseNodeStream reads them in the same order.
    p = PutI32(p, n->level());
    p = PutI32(p, n->imageIndex);
    p = PutI32(p, n->selectedIndex);
    p = PutI32(p, n->stateIndex);
    p = PutI32(p, n->expandedImageIndex);
    p = PutI32(p, n->overlayIndex);
    p = PutI32(p, static_cast<int32_t>(n->text.size() * 2));
    p = PutUnits(p, n->text);
    if (n->hasStreamPayload()) {
      p = PutI32(p, static_cast<int32_t>(n->streamPayload.size()));
      if (!n->streamPayload.empty()) std::memcpy(p, n->streamPayload.data(), n->streamPayload.size());
      p += n->streamPayload.size();
    } else {
      const auto payload = n->textPayloadView();
      p = PutI32(p, static_cast<int32_t>(payload.size() * 2));
      p = PutUnits(p, payload);
    }
    // Announces only after another 64 KiB are complete, keeping atomic stores and wake-ups few.
    if (written && static_cast<std::size_t>(p - start) - announced >= (64u << 10)) {
      announced = static_cast<std::size_t>(p - start);
      written->store(announced, std::memory_order_release);
      written->notify_one();
    }
  }
  if (written) {
    // The final announcement gives the exact total even below 64 KiB, so a reader waiting for the
    // full size is released; release ordering pairs with the reader's acquire loads so the bytes
    // are visible before the count.
    written->store(static_cast<std::size_t>(p - start), std::memory_order_release);
    written->notify_one();
  }
}

// An uninitialised byte buffer: the big buffers here are filled completely anyway.
// Large buffers are mapped on their own and asked for huge pages: filling 100 MB then takes
// a few dozen page faults instead of tens of thousands.
struct RawBuffer {
  explicit RawBuffer(std::size_t n) : data(Allocate(n), Release{Mapped(n)}), size(n) {}

  struct Release {
    std::size_t mapped = 0;  // bytes mapped, or 0 for an ordinary allocation
    void operator()(uint8_t* p) const {
      if (mapped)
        ::munmap(p, mapped);
      else
        delete[] p;
    }
  };
  std::unique_ptr<uint8_t[], Release> data;
  std::size_t size;

 private:
  static constexpr std::size_t kHuge = std::size_t{2} << 20;
  // Below 4 MiB an ordinary array; from 4 MiB the size rounds up to whole 2 MiB pages: 5 MiB maps
  // 6 MiB.
  static std::size_t Mapped(std::size_t n) { return n >= 2 * kHuge ? (n + kHuge - 1) / kHuge * kHuge : 0; }
  static uint8_t* Allocate(std::size_t n) {
    const std::size_t mapped = Mapped(n);
    if (!mapped) return new uint8_t[n];
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    ::madvise(p, mapped, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(p);
  }
};

// Streams at least this large digest on a second core while the first one encrypts or
// parses: MD5 is the slowest step and cannot be split, so this hides most of the rest.
constexpr uint64_t kParallelFrom = 1 << 20;

// Runs `digest` on another thread for large inputs, alongside `work` on this one.
template <class Digest, class Work>
void AlongsideDigest(bool parallel, Digest&& digest, Work&& work) {
  if (!parallel) {
    digest();
    work();
    return;
  }
  auto pending = std::async(std::launch::async, std::forward<Digest>(digest));
  try {
    work();
  } catch (...) {
    // Waits for the digest thread before rethrowing, since it may still be using data the lambdas
    // capture by reference.
    pending.wait();
    throw;
  }
  // get also rethrows any exception the digest threw.
  pending.get();
}

// The whole data file in one buffer: header, plain length, then the node stream, built in
// place and encrypted where it lies. For large streams a second core digests the stream as
// it is written, and the cipher only encrypts what has been digested.
RawBuffer BuildFileBuffer(const ItemTree& tree, std::u16string_view password) {
  const auto& order = tree.preorder();
  const uint64_t n = NodeStreamSize(order);
  if (n > kMaxStream) throw IoError("The collection is too large to be saved (2 GB at most)");
  const std::size_t plainSize = static_cast<std::size_t>(n);
  // The cipher length is n rounded up to 16: 100 plain bytes give 112.
  const std::size_t padded = static_cast<std::size_t>(EncryptedSize(n) - 8);
  RawBuffer file(kDataHeaderSize + 8 + padded);
  uint8_t* plain = file.data.get() + kDataHeaderSize + 8;
  // The plain length goes unencrypted before the stream, as EncryptWithPassword lays it out.
  PutLE64(file.data.get() + kDataHeaderSize, n);
  AesEcb aes(password, true);
  std::u16string contentDigest;
  if (n < kParallelFrom) {
    WriteNodeStream(order, plain);
    // The zero fill matches the cipher's zero-filled last block; the digest covers only the n
    // plain bytes.
    std::memset(plain + plainSize, 0, padded - plainSize);
    contentDigest = MD5Hex(ByteView(plain, plainSize));
    aes.run(plain, plain, padded);
  } else {
    // Three stages over one buffer: this thread writes the stream, the second digests what
    // is written, then this thread encrypts what is digested.
    constexpr std::size_t kPiece = 256 * 1024;
    std::atomic<std::size_t> written{0};
    std::atomic<std::size_t> digested{0};
    auto waitFor = [](std::atomic<std::size_t>& progress, std::size_t needed) {
      for (std::size_t d = progress.load(std::memory_order_acquire); d < needed;
           d = progress.load(std::memory_order_acquire))
        progress.wait(d, std::memory_order_acquire);
    };
    auto digest = std::async(std::launch::async, [&] {
      Md5 md5;
      for (std::size_t at = 0; at < plainSize; at += kPiece) {
        const std::size_t len = std::min(kPiece, plainSize - at);
        // The digest thread waits, piece by 256 KiB piece, until the writer has announced those
        // bytes.
        waitFor(written, at + len);
        md5.update(plain + at, len);
        digested.store(at + len, std::memory_order_release);
        digested.notify_one();
      }
      return md5.hex();
    });
    try {
      WriteNodeStream(order, plain, &written);
    } catch (...) {
      // Declaring the stream complete ends the digest thread's waits; waiting for it before
      // rethrowing keeps it from reading the buffer once it is freed.
      written.store(plainSize, std::memory_order_release);  // let the digest finish
      written.notify_one();
      digest.wait();
      throw;
    }
    std::memset(plain + plainSize, 0, padded - plainSize);
    for (std::size_t at = 0; at < padded; at += kPiece) {
      const std::size_t len = std::min(kPiece, padded - at);
      // Encryption overwrites the buffer in place, so each piece waits until the digest has read
      // it; the padded tail past plainSize is never digested, hence the min.
      waitFor(digested, std::min(at + len, plainSize));
      aes.run(plain + at, plain + at, len);
    }
    contentDigest = digest.get();
  }
  uint8_t raw[kDataHeaderSize];
  // The payload is the 8-byte length plus the cipher: 100 plain bytes give a payload size of 120.
  FillHeader(raw, password, static_cast<int64_t>(file.size - kDataHeaderSize), contentDigest);
  std::memcpy(file.data.get(), raw, kDataHeaderSize);
  return file;
}

}  // namespace

Bytes SerializeNodeStream(const ItemTree& tree) {
  const auto& order = tree.preorder();
  const uint64_t n = NodeStreamSize(order);
  if (n > kMaxStream) throw IoError("The collection is too large to be saved (2 GB at most)");
  // The plain node stream alone, with no header or cipher, under the same size limit.
  Bytes out(static_cast<std::size_t>(n));
  WriteNodeStream(order, out.data());
  return out;
}

bool ParseNodeStream(ByteView s, ItemTree& tree) {
  // Built apart so that `tree` is left untouched whenever false is returned.
  ItemTree built;
  std::vector<Node*> path;  // path[l]: the newest node at level l
  std::size_t pos = 0;
  const std::size_t end = s.size();
  auto remaining = [&] { return end - pos; };
  auto readI32 = [&](int32_t& v) {
    if (remaining() < 4) return false;
    v = static_cast<int32_t>(GetLE32(s.data() + pos));
    pos += 4;
    return true;
  };
  while (pos < end) {
    int32_t level, fields[5], nameLen, payloadLen;
    if (!readI32(level)) return false;
    for (auto& f : fields)
      if (!readI32(f)) return false;
    // Lengths are checked against what remains before the position advances, so a short or
    // negative length returns false.
    if (!readI32(nameLen) || nameLen < 0 || static_cast<std::size_t>(nameLen) > remaining()) return false;
    const uint8_t* name = s.data() + pos;
    pos += static_cast<std::size_t>(nameLen);
    if (!readI32(payloadLen) || payloadLen < 0 || static_cast<std::size_t>(payloadLen) > remaining()) return false;
    const uint8_t* payload = s.data() + pos;
    pos += static_cast<std::size_t>(payloadLen);

    Node* parent = nullptr;
    int newLevel = 0;
    // The first record is placed at the root whatever its level. Later ones need 0 <= level <=
    // depth + 1: with nodes at levels 0 and 1 on the path, level 2 becomes a child of path[1] and
    // level 3 ends reading.
    if (!path.empty()) {
      const int p = static_cast<int>(path.size()) - 1;
      // Ending here still returns true, keeping the nodes read so far.
      if (level < 0 || level > p + 1) break;  // cannot be placed: end of what can be read
      newLevel = level;
      parent = level == 0 ? nullptr : path[level - 1];
    }
    auto node = std::make_unique<Node>();
    node->imageIndex = fields[0];
    node->selectedIndex = fields[1];
    node->stateIndex = fields[2];
    node->expandedImageIndex = fields[3];
    node->overlayIndex = fields[4];
    node->text = ReadUtf16(name, static_cast<std::size_t>(nameLen));
    // HasStreamPayload on the image index chooses raw bytes over UTF-16 text.
    if (HasStreamPayload(node->imageIndex)) {
      node->streamPayload.assign(payload, payload + payloadLen);
    } else {
      node->textPayload = ReadUtf16(payload, static_cast<std::size_t>(payloadLen));
      const auto z = node->textPayload.find(u'\0');
      if (z != std::u16string::npos) node->textPayload.resize(z);
    }
    Node* raw = built.addChild(parent, std::move(node));
    // Placing a node drops the deeper path entries, so a later deeper record must hang under this
    // node.
    path.resize(static_cast<std::size_t>(newLevel) + 1);
    path[static_cast<std::size_t>(newLevel)] = raw;
  }
  TreeBatch batch(tree);
  tree = std::move(built);
  return true;
}

Bytes BuildDataFile(const ItemTree& tree, std::u16string_view password) {
  const RawBuffer file = BuildFileBuffer(tree, password);
  return Bytes(file.data.get(), file.data.get() + file.size);
}

void WriteDataFile(const ItemTree& tree, const std::filesystem::path& path, std::u16string_view password) {
  const RawBuffer file = BuildFileBuffer(tree, password);
  WriteFileAtomically(path, std::span<const uint8_t>(file.data.get(), file.size));
}

namespace {

// Verifies, decrypts (in place) and parses a whole data file held in `file`.
bool ReadDataBuffer(ItemTree& tree, uint8_t* file, std::size_t size, std::u16string_view password,
                    const ReadDataOptions& options, std::string* error) {
  uint8_t raw[kDataHeaderSize] = {};
  // A file shorter than the header is read with zeros in place of the missing bytes.
  std::memcpy(raw, file, std::min<std::size_t>(size, kDataHeaderSize));
  const DataFileHeader h = ParseDataFileHeader(raw);
  if (!HeaderVerifies(h)) return Fail(error, "The data file's header is damaged");
  // The header digest only shows the header is whole; the sizes must still fit the file.
  if (h.headerSize < 0 || static_cast<uint64_t>(h.headerSize) > size || h.payloadSize < 0 ||
      static_cast<uint64_t>(h.payloadSize) > size - static_cast<uint64_t>(h.headerSize))
    return Fail(error, "The data file is truncated");
  uint8_t* payload = file + h.headerSize;
  const std::size_t payloadSize = static_cast<std::size_t>(h.payloadSize);
  // The payload must be the 8-byte length plus whole 16-byte blocks.
  if (payloadSize < 8 || (payloadSize - 8) % 16 != 0) return Fail(error, kInvalidBufferSize);
  const uint64_t n = GetLE64(payload);
  const std::size_t cipherLen = payloadSize - 8;
  // A stated length beyond the cipher bytes is refused before anything is decrypted.
  if (n > cipherLen) return Fail(error, kInvalidBufferSize);
  uint8_t* plain = payload + 8;
  // Decrypts every block in place, zero tail included; only the first n bytes are used afterwards.
  AesEcb(password, false).run(plain, plain, cipherLen);
  // The digest decides whether the parsed tree is kept; parse alongside it.
  std::u16string digest;
  ItemTree loaded;
  bool parsed = false;
  AlongsideDigest(
      n >= kParallelFrom, [&] { digest = MD5Hex(ByteView(plain, static_cast<std::size_t>(n))); },
      [&] { parsed = ParseNodeStream(ByteView(plain, static_cast<std::size_t>(n)), loaded); });
  // The digest is checked first, so a wrong password, which yields garbage plain bytes, gives this
  // message even when parsing also failed.
  if (digest != h.contentDigest) return Fail(error, "The password is wrong or the data file is damaged");
  if (!parsed) return Fail(error, "The data file's content is malformed");
  tree = std::move(loaded);
  // The popup folder is looked up by index in the loaded tree; an index outside 0..count-1 leaves
  // *popupFolder as it was.
  if (options.popupFolder && options.popupFolderIndex >= 0 && options.popupFolderIndex < tree.count())
    *options.popupFolder = tree.nodeAt(options.popupFolderIndex);
  return true;
}

}  // namespace

bool ReadDataFile(ItemTree& tree, const std::filesystem::path& path, std::u16string_view password,
                  const ReadDataOptions& options, std::string* error) {
  InputFile f(path);
  RawBuffer file(static_cast<std::size_t>(f.size()));
  // Passes on only the bytes actually read, which may be fewer than the size reported.
  const std::size_t got = f.readAt(0, file.data.get(), file.size);
  return ReadDataBuffer(tree, file.data.get(), got, password, options, error);
}

DataFileHeader ReadDataFileHeader(const std::filesystem::path& path) {
  uint8_t raw[kDataHeaderSize] = {};
  InputFile(path).readAt(0, raw, sizeof raw);
  return ParseDataFileHeader(raw);
}

bool HeaderVerifies(const DataFileHeader& h) { return ComputeHeaderDigest(h) == h.headerDigest; }

bool PasswordMatchesDigest(const DataFileHeader& h, std::u16string_view password) {
  // Only the password digest is compared, using SameTextAZ; the header's own digest is not checked
  // here.
  return SameTextAZ(MD5HexText(password), h.passwordDigest);
}

bool CheckDataFilePassword(const std::filesystem::path& path, std::u16string_view password) {
  const DataFileHeader h = ReadDataFileHeader(path);
  // Also requires the header to verify, so a damaged header rejects every password.
  return HeaderVerifies(h) && PasswordMatchesDigest(h, password);
}

bool MatchesPasswordDigest(const std::filesystem::path& path, std::u16string_view password) {
  std::error_code ec;
  // A missing file, or one whose existence cannot be determined, matches no password; the header
  // digest is not verified.
  if (!std::filesystem::exists(path, ec)) return false;
  return PasswordMatchesDigest(ReadDataFileHeader(path), password);
}

}  // namespace gd
