// Low-level pieces shared by the image store, its rewrites and the export files: reading and
// checking one record of Images.db, and writing a large file through a temporary sibling.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "store/Cipher.h"
#include "store/FileIo.h"

namespace gd {

enum class RecordCheck {
  Ok,
  NoRecord,    // negative position or length
  Malformed,   // a length the password cipher cannot have produced
  BeyondEnd,   // the record does not fit in the file
  Mismatch,    // the length field in the file differs from the item's header
};

// Checks a record against the file before anything is allocated for it: its length has the
// cipher's shape (8 + 16k), it lies inside the file, and the file's length field agrees.
RecordCheck CheckImageRecord(InputFile& file, int64_t pos, int64_t len);
const char* RecordCheckText(RecordCheck check);

// Reads, checks and decrypts one record; nullopt (with `why`) when it is unavailable.
std::optional<Bytes> ReadImageRecord(InputFile& file, int64_t pos, int64_t len, std::u16string_view password,
                                     std::string* why = nullptr);

// pwrite of all n bytes at `pos`. Throws IoError.
void WriteRecordBytes(int fd, const uint8_t* p, std::size_t n, int64_t pos, const std::filesystem::path& path);

// Copies n bytes between files inside the kernel where it can (copy_file_range), else through
// a buffer. Throws IoError.
void CopyFileRange(int inFd, uint64_t inPos, int outFd, uint64_t outPos, uint64_t n, const std::filesystem::path& in,
                   const std::filesystem::path& out);

class BackgroundWriter;

// A new file written sequentially into `temp` and put in place of `target` by commit(): the
// temporary is flushed to disk first, then renamed over the target, then the folder flushed.
// Until commit() the target is untouched; the destructor removes an uncommitted temporary.
// Full buffers are written by a second thread while the caller fills the next one.
class TempFileOutput {
 public:
  TempFileOutput(std::filesystem::path target, std::filesystem::path temp);  // throws IoError
  ~TempFileOutput();
  TempFileOutput(const TempFileOutput&) = delete;
  TempFileOutput& operator=(const TempFileOutput&) = delete;

  void write(const void* data, std::size_t n);
  // Space for the next n bytes (at most 256 KiB), filled by the caller in place; they count
  // as written. Valid until the next call.
  uint8_t* claim(std::size_t n);
  // Copies a range of another file to the end of this one.
  void copyFrom(int inFd, uint64_t inPos, uint64_t n, const std::filesystem::path& inPath);
  // Bytes written so far (the position of the next write).
  uint64_t position() const { return pos_; }
  // Flushes to disk and closes the temporary; nothing may be written afterwards.
  void finish();
  // Renames the finished temporary over the target. Throws IoError.
  void commit();
  // Removes the temporary (also done by the destructor when not committed).
  void discard();
  const std::filesystem::path& tempPath() const { return temp_; }

 private:
  void drain();
  void waitForWriter();

  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  uint64_t pos_ = 0;        // logical size
  uint64_t flushed_ = 0;    // bytes handed to the kernel
  // Two buffers, not zero-filled (every byte is written before use): one being filled, the
  // other possibly still being written by the background writer.
  std::unique_ptr<uint8_t[]> bufs_[2];
  uint8_t* buf_ = nullptr;
  std::size_t used_ = 0;
  std::unique_ptr<BackgroundWriter> writer_;
  bool finished_ = false;
  bool committed_ = false;
};

// "Images.db" -> "Images.$$$": the temporary of the image file rewrites.
std::filesystem::path ImageRewriteTempOf(const std::filesystem::path& imageFile);

}  // namespace gd
