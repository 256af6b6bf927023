#include "store/DataFile.h"

#include <cstring>
#include <limits>

#include "store/FileIo.h"
#include "store/Text.h"

namespace gd {
namespace {

constexpr int kDigestOffsetPassword = 24;
constexpr int kDigestOffsetContent = 90;
constexpr int kDigestOffsetHeader = 156;
constexpr int kDigestUnits = 33;
constexpr uint64_t kMaxStream = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

std::u16string ReadDigest(const uint8_t* p) {
  std::u16string s;
  for (int i = 0; i < kDigestUnits; ++i) {
    const char16_t u = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    if (u == 0) break;
    s.push_back(u);
  }
  return s;
}

void PutDigest(uint8_t* p, std::u16string_view d) {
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

void AppendUtf16(Bytes& out, std::u16string_view s) {
  const std::size_t at = out.size();
  out.resize(at + s.size() * 2);
  uint8_t* p = out.data() + at;
  for (char16_t c : s) {
    *p++ = static_cast<uint8_t>(c & 0xFF);
    *p++ = static_cast<uint8_t>(c >> 8);
  }
}

void AppendI32(Bytes& out, int32_t v) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  PutLE32(out.data() + at, static_cast<uint32_t>(v));
}

std::u16string ReadUtf16(const uint8_t* p, std::size_t bytes) {
  std::u16string s(bytes / 2, u'\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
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
  PutDigest(raw + kDigestOffsetHeader, ComputeHeaderDigest(ParseDataFileHeader(raw)));
}

bool ReadHeader(const std::filesystem::path& path, uint8_t (&raw)[kDataHeaderSize], uint64_t* fileSize) {
  std::memset(raw, 0, sizeof raw);
  InputFile f(path);
  f.readAt(0, raw, sizeof raw);
  if (fileSize) *fileSize = f.size();
  return true;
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
  const int64_t signatures = static_cast<int64_t>(static_cast<uint64_t>(h.signature2) << 32 | h.signature1);
  return Decimal(signatures) + Decimal(h.version) + Decimal(h.headerSize) + Decimal(h.payloadSize) +
         h.passwordDigest + h.contentDigest;
}

std::u16string ComputeHeaderDigest(const DataFileHeader& h) { return MD5HexText(HeaderDigestText(h)); }

Bytes SerializeNodeStream(const ItemTree& tree) {
  const auto& order = tree.preorder();
  // Size first, so the stream is built with one allocation.
  uint64_t total = 0;
  for (const Node* n : order) {
    total += 9 * 4 + n->text.size() * 2;
    total += n->hasStreamPayload() ? n->streamPayload.size() : n->textPayloadView().size() * 2;
  }
  if (total > kMaxStream) throw IoError("The collection is too large to be saved (2 GB at most)");
  Bytes out;
  out.reserve(static_cast<std::size_t>(total));
  for (const Node* n : order) {
    AppendI32(out, n->level());
    AppendI32(out, n->imageIndex);
    AppendI32(out, n->selectedIndex);
    AppendI32(out, n->stateIndex);
    AppendI32(out, n->expandedImageIndex);
    AppendI32(out, n->overlayIndex);
    AppendI32(out, static_cast<int32_t>(n->text.size() * 2));
    AppendUtf16(out, n->text);
    if (n->hasStreamPayload()) {
      AppendI32(out, static_cast<int32_t>(n->streamPayload.size()));
      out.insert(out.end(), n->streamPayload.begin(), n->streamPayload.end());
    } else {
      const auto payload = n->textPayloadView();
      AppendI32(out, static_cast<int32_t>(payload.size() * 2));
      AppendUtf16(out, payload);
    }
  }
  return out;
}

bool ParseNodeStream(ByteView s, ItemTree& tree) {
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
    if (!readI32(nameLen) || nameLen < 0 || static_cast<std::size_t>(nameLen) > remaining()) return false;
    const uint8_t* name = s.data() + pos;
    pos += static_cast<std::size_t>(nameLen);
    if (!readI32(payloadLen) || payloadLen < 0 || static_cast<std::size_t>(payloadLen) > remaining()) return false;
    const uint8_t* payload = s.data() + pos;
    pos += static_cast<std::size_t>(payloadLen);

    Node* parent = nullptr;
    int newLevel = 0;
    if (!path.empty()) {
      const int p = static_cast<int>(path.size()) - 1;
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
    if (HasStreamPayload(node->imageIndex)) {
      node->streamPayload.assign(payload, payload + payloadLen);
    } else {
      node->textPayload = ReadUtf16(payload, static_cast<std::size_t>(payloadLen));
      const auto z = node->textPayload.find(u'\0');
      if (z != std::u16string::npos) node->textPayload.resize(z);
    }
    Node* raw = built.addChild(parent, std::move(node));
    path.resize(static_cast<std::size_t>(newLevel) + 1);
    path[static_cast<std::size_t>(newLevel)] = raw;
  }
  TreeBatch batch(tree);
  tree = std::move(built);
  return true;
}

Bytes BuildDataFile(const ItemTree& tree, std::u16string_view password) {
  const Bytes stream = SerializeNodeStream(tree);
  Bytes file(kDataHeaderSize + EncryptedSize(stream.size()));
  EncryptWithPasswordInto(stream, file.data() + kDataHeaderSize, password);
  uint8_t raw[kDataHeaderSize];
  FillHeader(raw, password, static_cast<int64_t>(file.size() - kDataHeaderSize), MD5Hex(stream));
  std::memcpy(file.data(), raw, kDataHeaderSize);
  return file;
}

void WriteDataFile(const ItemTree& tree, const std::filesystem::path& path, std::u16string_view password) {
  const Bytes file = BuildDataFile(tree, password);
  WriteFileAtomically(path, file);
}

bool ReadDataBytes(ItemTree& tree, Bytes file, std::u16string_view password, const ReadDataOptions& options,
                   std::string* error) {
  uint8_t raw[kDataHeaderSize] = {};
  std::memcpy(raw, file.data(), std::min<std::size_t>(file.size(), kDataHeaderSize));
  const DataFileHeader h = ParseDataFileHeader(raw);
  if (ComputeHeaderDigest(h) != h.headerDigest) return Fail(error, "The data file's header is damaged");
  // The header digest only shows the header is whole; the sizes must still fit the file.
  if (h.headerSize < 0 || static_cast<uint64_t>(h.headerSize) > file.size() || h.payloadSize < 0 ||
      static_cast<uint64_t>(h.payloadSize) > file.size() - static_cast<uint64_t>(h.headerSize) ||
      static_cast<uint64_t>(h.payloadSize) > kMaxStream + 8 + 16)
    return Fail(error, "The data file is truncated");
  // Keep just the payload and decrypt it where it lies.
  file.erase(file.begin(), file.begin() + h.headerSize);
  file.resize(static_cast<std::size_t>(h.payloadSize));
  std::string cipherError;
  if (!DecryptWithPasswordInPlace(file, password, &cipherError)) {
    if (error) *error = cipherError;
    return false;
  }
  if (MD5Hex(file) != h.contentDigest) return Fail(error, "The password is wrong or the data file is damaged");
  ItemTree loaded;
  if (!ParseNodeStream(file, loaded)) return Fail(error, "The data file's content is malformed");
  tree = std::move(loaded);
  if (options.popupFolder && options.popupFolderIndex >= 0 && options.popupFolderIndex < tree.count())
    *options.popupFolder = tree.nodeAt(options.popupFolderIndex);
  return true;
}

bool ReadDataFile(ItemTree& tree, const std::filesystem::path& path, std::u16string_view password,
                  const ReadDataOptions& options, std::string* error) {
  return ReadDataBytes(tree, ReadWholeFile(path), password, options, error);
}

bool CheckDataFilePassword(const std::filesystem::path& path, std::u16string_view password) {
  uint8_t raw[kDataHeaderSize];
  ReadHeader(path, raw, nullptr);
  const DataFileHeader h = ParseDataFileHeader(raw);
  if (ComputeHeaderDigest(h) != h.headerDigest) return false;
  return SameTextAZ(MD5HexText(password), h.passwordDigest);
}

bool MatchesPasswordDigest(const std::filesystem::path& path, std::u16string_view password) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  uint8_t raw[kDataHeaderSize];
  ReadHeader(path, raw, nullptr);
  return SameTextAZ(MD5HexText(password), ParseDataFileHeader(raw).passwordDigest);
}

}  // namespace gd
