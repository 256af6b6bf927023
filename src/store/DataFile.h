// Data.db: a 224-byte header with three MD5 digests, then the node stream encrypted with the
// password cipher. The digests tell a damaged file, a wrong password and a good file apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "store/Cipher.h"
#include "store/ItemTree.h"

namespace gd {

inline constexpr uint32_t kDataSignature1 = 0x6FB783EC;
inline constexpr uint32_t kDataSignature2 = 0x5E89A3D5;
inline constexpr int32_t kDataVersion = 1000;
inline constexpr int32_t kDataHeaderSize = 224;

// The header's fields as read from a file.
struct DataFileHeader {
  uint32_t signature1 = 0;
  uint32_t signature2 = 0;
  int32_t version = 0;
  int32_t headerSize = 0;
  int64_t payloadSize = 0;
  std::u16string passwordDigest;
  std::u16string contentDigest;
  std::u16string headerDigest;
};

DataFileHeader ParseDataFileHeader(const uint8_t (&raw)[kDataHeaderSize]);
// MD5 hex of the header digest text built from the header's fields.
std::u16string ComputeHeaderDigest(const DataFileHeader& h);
// The header as stored at the start of the file (zeros where the file is shorter), unverified.
// Throws IoError when the file cannot be read.
DataFileHeader ReadDataFileHeader(const std::filesystem::path& path);
// The header digest matches the header's fields.
bool HeaderVerifies(const DataFileHeader& h);
// The password's digest equals the stored one, hexadecimal digits compared ignoring case.
bool PasswordMatchesDigest(const DataFileHeader& h, std::u16string_view password);
// The header digest text itself (exposed for tests).
std::u16string HeaderDigestText(const DataFileHeader& h);

// The plain node stream: one record per node in absolute-index order.
Bytes SerializeNodeStream(const ItemTree& tree);
// Rebuilds a tree from a node stream by the placement rules. A level jump of more than one
// (or a negative level) ends the reading early, keeping what was read. Returns false when a
// length runs past the end of the stream; `tree` then holds nothing.
bool ParseNodeStream(ByteView stream, ItemTree& tree);

// The whole data file as bytes.
Bytes BuildDataFile(const ItemTree& tree, std::u16string_view password);
// Writes the data file atomically (temporary sibling, flushed, renamed over). Throws IoError.
void WriteDataFile(const ItemTree& tree, const std::filesystem::path& path, std::u16string_view password);

struct ReadDataOptions {
  // PopupFolderIndex setting; when it names a node of the loaded tree, *popupFolder is set to it.
  int popupFolderIndex = -1;
  Node** popupFolder = nullptr;
};

// Verifies, decrypts and loads the file into `tree`, replacing its content. Returns false,
// leaving `tree` untouched, when a digest does not match or the file is malformed; `error`
// then says why. Input/output failures throw IoError.
bool ReadDataFile(ItemTree& tree, const std::filesystem::path& path, std::u16string_view password,
                  const ReadDataOptions& options = {}, std::string* error = nullptr);
// True when the header digest verifies and the password's digest equals the stored one
// (hex digits compared ignoring case). Throws IoError when the file cannot be read.
bool CheckDataFilePassword(const std::filesystem::path& path, std::u16string_view password);
// False when the file does not exist; otherwise whether the password's digest matches the
// stored one. The header digest is not verified.
bool MatchesPasswordDigest(const std::filesystem::path& path, std::u16string_view password);

}  // namespace gd
