// The single-instance lock: a second start beeps once and ends, the first keeps running, and a
// crashed holder never blocks the next start.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "ShellFixtures.h"
#include "app/SingleInstance.h"

namespace gd::test {
namespace {

using app::SingleInstanceLock;
using Result = SingleInstanceLock::Result;

TEST(SingleInstance, SecondStartBeepsOnceAndTheFirstKeepsTheLock) {
  TempDir temp;
  const fs::path file = temp / "glyphdock.lock";
  platform::FakeDesktop desktop;

  SingleInstanceLock first(file);
  // AnotherInstanceRuns takes the lock and reports false when it gets it.
  EXPECT_FALSE(app::AnotherInstanceRuns(first, desktop));
  EXPECT_TRUE(first.held());
  EXPECT_EQ(desktop.beeps, 0);

  {
    // A second lock object on the same file is refused even within one process.
    SingleInstanceLock second(file);
    EXPECT_TRUE(app::AnotherInstanceRuns(second, desktop));
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_FALSE(second.held());
  }
  // Destroying the refused object leaves the first lock in place.
  EXPECT_TRUE(first.held());
  SingleInstanceLock third(file);
  EXPECT_EQ(third.acquire(), Result::HeldElsewhere);
}

TEST(SingleInstance, ReleasedWhenTheHolderEnds) {
  TempDir temp;
  const fs::path file = temp / "glyphdock.lock";
  {
    SingleInstanceLock first(file);
    // The destructor releases the lock at the end of this scope.
    ASSERT_EQ(first.acquire(), Result::Acquired);
  }
  SingleInstanceLock next(file);
  EXPECT_EQ(next.acquire(), Result::Acquired);
}

TEST(SingleInstance, KilledHolderDoesNotBlockTheNextStart) {
  TempDir temp;
  const fs::path file = temp / "glyphdock.lock";
  // The pipe makes the parent wait until the child has tried to take the lock.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SingleInstanceLock lock(file);
    const char c = lock.acquire() == Result::Acquired ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = ::write(ready[1], &c, 1);
    // SIGKILL runs no destructors, so freeing the lock after the kill is left to the system.
    for (;;) ::pause();  // until killed; the lock is never released by the program
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(c, 'y');

  SingleInstanceLock second(file);
  // The same object is refused now and succeeds after the kill, so acquire can be retried on one
  // object.
  EXPECT_EQ(second.acquire(), Result::HeldElsewhere);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(second.acquire(), Result::Acquired);
}

TEST(SingleInstance, ASymbolicLinkIsNotFollowed) {
  TempDir temp;
  const fs::path target = temp / "elsewhere";
  const fs::path file = temp / "glyphdock.lock";
  // The symbolic link points at a path that does not exist.
  fs::create_symlink(target, file);
  SingleInstanceLock lock(file);
  EXPECT_EQ(lock.acquire(), Result::Unavailable);
  EXPECT_FALSE(fs::exists(target));
  platform::FakeDesktop desktop;
  // An Unavailable lock lets the program run without beeping.
  EXPECT_FALSE(app::AnotherInstanceRuns(lock, desktop));  // the program runs, without a guarantee
  EXPECT_EQ(desktop.beeps, 0);
}

TEST(SingleInstance, LockFileLivesInTheRuntimeDirectory) {
  TempDir temp;
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied because later setenv calls may invalidate the pointer returned by getenv.
  const std::string old = saved ? saved : "";

  ::setenv("XDG_RUNTIME_DIR", temp.path().c_str(), 1);
  EXPECT_EQ(SingleInstanceLock::DefaultFile(), temp / "glyphdock.lock");

  ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
  // A relative XDG_RUNTIME_DIR is ignored. The file then goes into the temp directory, with the
  // effective user id in its name.
  const fs::path fallback = SingleInstanceLock::DefaultFile();
  EXPECT_EQ(fallback.parent_path(), fs::temp_directory_path());
  EXPECT_EQ(fallback.filename().string(), "glyphdock-" + std::to_string(::geteuid()) + ".lock");

  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(SingleInstanceLock::DefaultFile(), fallback);

  // The variable is restored only if it was set before; otherwise it stays unset.
  if (saved) ::setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
}

}  // namespace
}  // namespace gd::test
