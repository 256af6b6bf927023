// One running Glyphdock per user. The first instance holds an exclusive flock() on a lock file
// in the user's runtime directory; a second start finds the lock taken, beeps once and ends
// without a window. The kernel drops the lock when its holder ends in any way, so a crashed
// instance never keeps the next one from starting.
#pragma once

#include <filesystem>
#include <string>

namespace gd::platform {
class Desktop;
}

namespace gd::app {

class SingleInstanceLock {
 public:
  enum class Result {
    Acquired,       // this process is the running instance
    HeldElsewhere,  // another instance holds the lock
    Unavailable,    // no lock could be made (the program runs without the guarantee)
  };

  explicit SingleInstanceLock(std::filesystem::path file);
  ~SingleInstanceLock();  // releases the lock
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // Tries once, without waiting. The lock file is opened without following a symbolic link and
  // must be a regular file owned by the user.
  Result acquire();
  bool held() const { return held_; }
  const std::filesystem::path& file() const { return file_; }
  // The system's reason when acquire() gave Unavailable.
  const std::string& error() const { return error_; }

  // $XDG_RUNTIME_DIR/glyphdock.lock when that is an absolute path to a directory (it is private
  // to the user); otherwise <temp dir>/glyphdock-<uid>.lock.
  static std::filesystem::path DefaultFile();

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  bool held_ = false;
  std::string error_;
};

// The single-instance rule at program start: true when another instance runs, after one beep
// through `desktop`; the caller then ends without creating a window.
bool AnotherInstanceRuns(SingleInstanceLock& lock, platform::Desktop& desktop);

}  // namespace gd::app
