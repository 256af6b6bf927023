/*
 * Copies a file to a target through a temporary sibling with POSIX calls: the source is opened, a
 * temporary is created with mode 0600, the contents go across by copy_file_range with a fallback
 * to read and write, and the source's permission bits are applied without setuid and setgid. The
 * temporary is then flushed, closed and renamed over the target, and the directory is flushed.
 * CopyFiles runs a list of jobs and records each job's IoError as a failure instead of stopping.
 */
#include "store/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "store/FileIo.h"

namespace gd {
namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& path, int err) {
  throw IoError(what + " " + path.string() + ": " + std::strerror(err));
}

// Owns a descriptor and closes it on destruction unless it was released.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { if (fd_ >= 0) ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { const int f = fd_; fd_ = -1; return f; }

 private:
  int fd_;
};

// Loops because write may take fewer bytes than asked; an interrupted call is retried.
void WriteAll(int fd, const char* p, std::size_t n, const fs::path& path) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write", path, errno);
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Copies everything from `in` to `out`, in the kernel where it can.
void CopyContents(int in, int out, const fs::path& source, const fs::path& tmp) {
  bool kernelCopy = true;
  for (;;) {
    if (kernelCopy) {
      // Null offsets advance the file positions, so the read fallback continues where the kernel
      // copy stopped; a result of 0 means end of file.
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (n > 0) continue;
      if (n == 0) return;
      if (errno == EINTR) continue;
      // These errors mean the kernel cannot copy between these files, so the copy falls back; any
      // other error fails.
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM)
        Fail("Cannot copy to", tmp, errno);
      kernelCopy = false;  // fall back to plain reads and writes from where it stopped
    }
    char buf[1 << 16];
    const ssize_t r = ::read(in, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read", source, errno);
    }
    if (r == 0) return;
    WriteAll(out, buf, static_cast<std::size_t>(r), tmp);
  }
}

}  // namespace

void CopyFileAtomically(const fs::path& source, const fs::path& target) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) Fail("Cannot open", source, errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) Fail("Cannot read", source, errno);
  if (S_ISDIR(st.st_mode)) Fail("Cannot copy", source, EISDIR);

  const fs::path tmp = TempSiblingOf(target);
  // Permission bits and the sticky bit are kept; setuid and setgid are dropped.
  const mode_t mode = st.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID);
  Fd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (out.get() < 0) Fail("Cannot create", tmp, errno);
  try {
    CopyContents(in.get(), out.get(), source, tmp);
    if (::fchmod(out.get(), mode) != 0) Fail("Cannot set the permissions of", tmp, errno);
    if (::fsync(out.get()) != 0) Fail("Cannot flush", tmp, errno);
    // Released first so the destructor does not close again; close can report a write error, so
    // its result is checked.
    if (::close(out.release()) != 0) Fail("Cannot close", tmp, errno);
    if (::rename(tmp.c_str(), target.c_str()) != 0) Fail("Cannot replace", target, errno);
  } catch (...) {
    ::unlink(tmp.c_str());
    throw;
  }
  // Flushing the directory makes the rename itself durable; a failure here is ignored.
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

std::vector<CopyFailure> CopyFiles(std::span<const CopyJob> jobs, const CopyProgress& progress) {
  std::vector<CopyFailure> failures;
  std::size_t done = 0;
  for (const CopyJob& job : jobs) {
    std::error_code ec;
    // A job is skipped only when the existence check succeeds and finds nothing; if the check
    // itself fails, the copy is attempted and its error recorded.
    const bool skip = job.skipMissingSource && !fs::exists(job.source, ec) && !ec;
    if (!skip) {
      try {
        CopyFileAtomically(job.source, job.target);
      } catch (const IoError& e) {
        failures.push_back({job.source, job.target, e.what()});
      }
    }
    ++done;
    if (progress) progress(done, jobs.size());
  }
  return failures;
}

}  // namespace gd
