// File helpers shared by every format: whole-file reads, and writes that replace a file
// atomically through a flushed temporary sibling, so a crash never leaves half a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace gd {

namespace fs = std::filesystem;

// An input/output failure, with the path and the system's reason.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the whole file. Throws IoError.
std::vector<uint8_t> ReadWholeFile(const fs::path& path);

// Writes `pieces` one after another to a temporary sibling, flushes it to disk and renames it
// over `path`. On failure the target is untouched, the temporary removed, and IoError thrown.
void WriteFileAtomically(const fs::path& path, std::span<const std::span<const uint8_t>> pieces);
void WriteFileAtomically(const fs::path& path, std::span<const uint8_t> bytes);

// The temporary sibling used for `path` ("name.ext" -> "name.ext.tmp~").
fs::path TempSiblingOf(const fs::path& path);

// Opens a file for reading at positions with POSIX calls (pread); closed on destruction.
class InputFile {
 public:
  explicit InputFile(const fs::path& path);  // throws IoError
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  uint64_t size() const { return size_; }
  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }
  // Reads up to n bytes at `offset`; returns how many were read. Throws IoError.
  std::size_t readAt(uint64_t offset, void* buf, std::size_t n);
  // Reads exactly n bytes or returns false.
  bool readExactly(uint64_t offset, void* buf, std::size_t n) { return readAt(offset, buf, n) == n; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  fs::path path_;
};

// Little-endian helpers.
inline void PutLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
inline void PutLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint32_t GetLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t GetLE64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace gd
