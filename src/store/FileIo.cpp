/*
 * Implements the file helpers with POSIX calls, turning each failure into an IoError that names
 * the path and the strerror(errno) reason. Writes and positioned reads loop until all bytes are
 * handled and retry on EINTR. Atomic replacement writes a temporary sibling, fsyncs it, closes it
 * and renames it over the target. ReadWholeFile sizes its buffer from InputFile's fstat size, then
 * trims it to what pread actually returned.
 */
#include "store/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gd {
namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
  // errno is read when the exception is built, so a caller that makes another system call first
  // must restore errno, as the rename and fstat failure paths do.
  throw IoError(what + " " + path.string() + ": " + std::strerror(errno));
}

void WriteAll(int fd, const uint8_t* p, std::size_t n, const fs::path& path) {
  while (n > 0) {
    // A short write is normal; the loop advances by what was written and writes the rest.
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write", path);
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

}  // namespace

fs::path TempSiblingOf(const fs::path& path) {
  fs::path t = path;
  t += ".tmp~";
  return t;
}

std::vector<uint8_t> ReadWholeFile(const fs::path& path) {
  InputFile f(path);
  std::vector<uint8_t> data(f.size());
  const std::size_t got = f.readAt(0, data.data(), data.size());
  data.resize(got);
  return data;
}

void WriteFileAtomically(const fs::path& path, std::span<const std::span<const uint8_t>> pieces) {
  const fs::path tmp = TempSiblingOf(path);
  // O_TRUNC discards a temporary left behind by an earlier failed write; the target is not touched
  // until the rename.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("Cannot create", tmp);
  try {
    for (const auto& piece : pieces) WriteAll(fd, piece.data(), piece.size(), tmp);
    if (::fsync(fd) != 0) Fail("Cannot flush", tmp);
  } catch (...) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  // close can report a delayed write error, so its failure also abandons the temporary instead of
  // renaming it.
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    Fail("Cannot close", tmp);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    Fail("Cannot replace", path);
  }
  // The directory is not flushed: after a crash either the old or the new file is there,
  // both whole.
}

void WriteFileAtomically(const fs::path& path, std::span<const uint8_t> bytes) {
  const std::span<const uint8_t> one[] = {bytes};
  WriteFileAtomically(path, one);
}

InputFile::InputFile(const fs::path& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) Fail("Cannot open", path);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int saved = errno;
    ::close(fd_);
    errno = saved;
    Fail("Cannot read", path);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd_);
    errno = EISDIR;
    Fail("Cannot open", path);
  }
  size_ = static_cast<uint64_t>(st.st_size);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t InputFile::readAt(uint64_t offset, void* buf, std::size_t n) {
  auto* p = static_cast<uint8_t*>(buf);
  std::size_t done = 0;
  while (done < n) {
    // pread does not move the descriptor's file position, so reads at different offsets do not
    // affect one another.
    const ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read", path_);
    }
    // At end of file the loop stops and returns fewer than n bytes rather than failing.
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

}  // namespace gd
