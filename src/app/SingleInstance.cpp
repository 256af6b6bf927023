/*
 * Prevents a second running instance by taking a non-blocking exclusive flock on a file kept per
 * user. acquire opens the file once and keeps the descriptor, so a later call only retries the
 * lock. The lock lasts until the destructor closes that descriptor. Opening refuses symbolic links
 * and any file that is not a regular file owned by the effective user.
 */
#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/Desktop.h"

namespace gd::app {

namespace fs = std::filesystem;

SingleInstanceLock::SingleInstanceLock(fs::path file) : file_(std::move(file)) {}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the flock
}

SingleInstanceLock::Result SingleInstanceLock::acquire() {
  // After a successful acquire, further calls return at once without touching the descriptor.
  if (held_) return Result::Acquired;
  if (fd_ < 0) {
    // O_CREAT with mode 0600 makes a new file accessible only to its owner. O_CLOEXEC keeps the
    // descriptor, and with it the lock, from passing to programs started with exec.
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      error_ = file_.string() + ": " + std::strerror(errno);
      return Result::Unavailable;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      // In a shared temporary folder someone else may have made the file: do not trust it.
      error_ = file_.string() + ": not a lock file of this user";
      ::close(fd_);
      fd_ = -1;
      return Result::Unavailable;
    }
  }
  int rc;
  // Retries when a signal interrupts the call; LOCK_NB means the call never waits for another
  // holder.
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    held_ = true;
    return Result::Acquired;
  }
  // Only EWOULDBLOCK counts as another running instance; any other error gives Unavailable, and
  // the program then runs without the guarantee.
  if (errno == EWOULDBLOCK) return Result::HeldElsewhere;
  error_ = file_.string() + ": " + std::strerror(errno);
  return Result::Unavailable;
}

fs::path SingleInstanceLock::DefaultFile() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const fs::path dir(runtime);
    std::error_code ec;
    if (dir.is_absolute() && fs::is_directory(dir, ec)) return dir / "glyphdock.lock";
  }
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  // Falls back to /tmp when the system names no temporary folder; the uid in the file name keeps
  // each user's lock separate there.
  if (ec || temp.empty()) temp = "/tmp";
  return temp / ("glyphdock-" + std::to_string(::geteuid()) + ".lock");
}

bool AnotherInstanceRuns(SingleInstanceLock& lock, platform::Desktop& desktop) {
  // Unavailable counts as no other instance, so the program starts.
  if (lock.acquire() != SingleInstanceLock::Result::HeldElsewhere) return false;
  desktop.beep();
  return true;
}

}  // namespace gd::app
