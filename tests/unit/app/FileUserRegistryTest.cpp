/*
 * Checks FileUserRegistry, which keeps named string values as name=value lines in a text file,
 * together with the in-memory fake. Names match without regard to case, and a write to a name
 * already present replaces its line. Values with backslashes and newlines read back unchanged.
 * Reading a file that does not exist returns nothing and creates no folder, and names that are
 * empty or contain = are refused. DefaultFile uses XDG_CONFIG_HOME only when it holds an absolute
 * path.
 */
#include "platform/FileUserRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/TempDir.h"
#include "platform/fake/FakeUserRegistry.h"

namespace gd::platform {
namespace {

namespace fs = std::filesystem;

TEST(FileUserRegistry, ReadingNeverCreatesAnything) {
  test::TempDir dir;
  const fs::path file = dir / "config" / "Glyphdock" / "registry.ini";
  FileUserRegistry registry(file);
  EXPECT_EQ(registry.readString("DataDir"), std::nullopt);
  EXPECT_FALSE(fs::exists(dir / "config"));
}

TEST(FileUserRegistry, RoundTripKeepsOtherValues) {
  test::TempDir dir;
  const fs::path file = dir / "config" / "Glyphdock" / "registry.ini";
  {
    FileUserRegistry registry(file);
    ASSERT_TRUE(registry.writeString("DataDir", "/home/user/Documents/Glyph\xC3\xB6" "dock"));
    ASSERT_TRUE(registry.writeString("UpdateWeek", "2024-05-06"));
    // This differs from DataDir only in case, so it replaces that line, and the file keeps the
    // DataDir spelling.
    ASSERT_TRUE(registry.writeString("datadir", "/data/with \\ backslash\nand newline"));
  }
  FileUserRegistry registry(file);
  EXPECT_EQ(registry.readString("DATADIR"), "/data/with \\ backslash\nand newline");
  EXPECT_EQ(registry.readString("UpdateWeek"), "2024-05-06");
  EXPECT_EQ(registry.readString("Other"), std::nullopt);
  // Writes go through a .tmp~ file that must be gone once the writer is destroyed.
  EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp~"));
  // One line per value; the second write replaced the first.
  const std::string text = test::ReadText(file);
  // find equal to rfind means DataDir= occurs exactly once.
  EXPECT_EQ(text.find("DataDir="), text.rfind("DataDir="));
  EXPECT_EQ(text.find("datadir="), std::string::npos);

  EXPECT_FALSE(registry.writeString("Bad=Name", "x"));
  EXPECT_FALSE(registry.writeString("", "x"));
}

TEST(FileUserRegistry, ToleratesHandEditedFiles) {
  test::TempDir dir;
  // The hand-edited content has leading bytes, a comment, a section line, a line without =, CRLF
  // endings and DataDir twice; the first DataDir wins.
  test::WriteText(dir / "registry.ini", "\xEF\xBB\xBF# comment\r\n[Section]\r\nno equals\r\nDataDir=/first\r\nDataDir=/second\r\n");
  FileUserRegistry registry(dir / "registry.ini");
  EXPECT_EQ(registry.readString("DataDir"), "/first");

  // The parent path of this file is a regular file, so the folder cannot be made: the write
  // returns false and the read finds nothing.
  FileUserRegistry blocked(dir / "file" / "registry.ini");
  test::WriteText(dir / "file", "a file where the folder should be");
  EXPECT_FALSE(blocked.writeString("DataDir", "/x"));
  EXPECT_EQ(blocked.readString("DataDir"), std::nullopt);
}

TEST(FileUserRegistry, DefaultFileFollowsXdgConfigHome) {
  // A copy is taken so the variable can be put back, since the pointer from getenv may not survive
  // setenv.
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  EXPECT_EQ(FileUserRegistry::DefaultFile(), fs::path("/somewhere/config/Glyphdock/registry.ini"));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  const fs::path fallback = FileUserRegistry::DefaultFile();
  EXPECT_EQ(fallback.parent_path().parent_path().filename(), ".config");
  if (saved) ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

TEST(FakeUserRegistry, NamesIgnoreCase) {
  FakeUserRegistry registry;
  EXPECT_TRUE(registry.writeString("DataDir", "/x"));
  EXPECT_EQ(registry.readString("DATADIR"), "/x");
  // With failWrites set, writes return false and the value stored before stays readable.
  registry.failWrites = true;
  EXPECT_FALSE(registry.writeString("DataDir", "/y"));
  EXPECT_EQ(registry.readString("datadir"), "/x");
}

}  // namespace
}  // namespace gd::platform
