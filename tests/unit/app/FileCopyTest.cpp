/*
 * Checks the batch copier and the single-file atomic copy inside a temporary folder. CopyFiles
 * runs its jobs in order and reports progress after every job, failed ones included. It returns
 * one failure, with its target and a non-empty reason, for each job it could not do; a job marked
 * true whose source is missing is skipped without a failure. CopyFileAtomically throws IoError
 * when the source cannot be read as a file, and it then leaves the old target unchanged and no
 * .tmp~ file behind. It also keeps permission bits and keeps the contents when source and target
 * are the same file.
 */
#include "store/FileCopy.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "store/FileIo.h"

namespace gd {
namespace {

namespace fs = std::filesystem;

TEST(FileCopy, CopiesInOrderWithProgressAndReportsFailures) {
  test::TempDir dir;
  test::WriteText(dir / "a", "alpha");
  test::WriteText(dir / "b", std::string(300000, 'b'));  // more than one buffer
  test::WriteText(dir / "out" / "a", "old contents");
  fs::create_directories(dir / "out" / "blocked");

  // Expected failures are jobs two, four and six: a missing source, a target that is already a
  // folder, and a target whose folder does not exist.
  const CopyJob jobs[] = {
      {dir / "a", dir / "out" / "a"},
      {dir / "missing", dir / "out" / "m"},
      {dir / "missing", dir / "out" / "m2", true},
      {dir / "a", dir / "out" / "blocked"},
      {dir / "b", dir / "out" / "b"},
      {dir / "a", dir / "no folder" / "a"},
  };
  std::vector<std::size_t> steps;
  // done counts every finished job against a total of 6, whether the job failed or not.
  const auto failures = CopyFiles(jobs, [&](std::size_t done, std::size_t total) {
    EXPECT_EQ(total, 6u);
    steps.push_back(done);
  });
  EXPECT_EQ(steps, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(failures[0].target, dir / "out" / "m");
  EXPECT_EQ(failures[1].target, dir / "out" / "blocked");
  EXPECT_EQ(failures[2].target, dir / "no folder" / "a");
  for (const auto& f : failures) EXPECT_FALSE(f.reason.empty());

  // The target that already existed is replaced, not appended to.
  EXPECT_EQ(test::ReadText(dir / "out" / "a"), "alpha");
  EXPECT_EQ(test::ReadText(dir / "out" / "b"), std::string(300000, 'b'));
  EXPECT_FALSE(fs::exists(dir / "out" / "m2"));
  EXPECT_TRUE(fs::is_directory(dir / "out" / "blocked"));
  // No temporary file with .tmp~ in its name may be left in out after the batch.
  for (const auto& e : fs::directory_iterator(dir / "out"))
    EXPECT_EQ(e.path().string().find(".tmp~"), std::string::npos) << e.path();
}

TEST(FileCopy, FailedCopyLeavesTheTargetIntact) {
  test::TempDir dir;
  test::WriteText(dir / "target", "good");
  fs::create_directories(dir / "source");  // a folder cannot be copied as a file
  EXPECT_THROW(CopyFileAtomically(dir / "source", dir / "target"), IoError);
  EXPECT_EQ(test::ReadText(dir / "target"), "good");
  EXPECT_FALSE(fs::exists(dir / "target.tmp~"));
}

TEST(FileCopy, KeepsPermissionBitsAndCopiesOntoItself) {
  test::TempDir dir;
  test::WriteText(dir / "program", "#!/bin/sh\n");
  fs::permissions(dir / "program", fs::perms(0755));
  CopyFileAtomically(dir / "program", dir / "copy");
  // Only the permission bits are compared; the mask drops any other bits of the status.
  EXPECT_EQ(fs::status(dir / "copy").permissions() & fs::perms::mask, fs::perms(0755));

  // The same file reached through a linked folder: the contents survive.
  fs::create_directory_symlink(dir.path(), dir / "link");
  // The link makes source and target one file, so the copy must not truncate its own source.
  CopyFileAtomically(dir / "program", dir / "link" / "program");
  EXPECT_EQ(test::ReadText(dir / "program"), "#!/bin/sh\n");
}

}  // namespace
}  // namespace gd
