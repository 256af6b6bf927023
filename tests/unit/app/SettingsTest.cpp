/*
 * Checks ReadSettings and WriteSettings against a Settings.ini in a fresh temporary folder. It
 * covers missing files and keys, the exact text written to [General], round trips, and failure
 * reports. Values are parsed the way ParseProfileInt parses them. A key that is missing or holds
 * no number takes its missing-key value. That value equals the Settings{} default for every field
 * except autoCaptureClipboardImage.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "app/Ini.h"

namespace gd::app {
namespace {

// This is the order WriteSettings writes the keys in. The names are compared exactly as spelled
// here.
const char* const kKeyOrder[] = {
    "PopupFolderIndex",      "MenuBarLeft",          "MenuWidth",
    "AutoHide",              "RightMouseKey",        "ClipboardMaxCount",
    "AutoClearClipboard",    "AutoCaptureClipboardText", "ProhibtCapturingText",
    "ProhibtCapturingTextLength", "AutoCaptureClipboardImage", "ProhibtCapturingImage",
    "ProhibtCapturingImageLength", "CurrentLanguage", "OrganizeWindowMaxnize",
    "OrganizeWindowWidth",   "OrganizeWindowHeight", "OrganizeWindowTreeWidth",
    "TextWindowMaxnize",     "TextWindowWidth",      "TextWindowHeight",
    "ImageWindowMaxnize",    "ImageWindowWidth",     "ImageWindowHeight",
    "ViewWindowMaxnize",     "ViewWindowWidth",      "ViewWindowHeight",
};

// Settings with every value away from its initial one.
Settings Changed() {
  Settings s;
  s.popupFolderIndex = 9;
  s.menuBarLeft = 17;
  s.menuWidth = 312;
  s.autoHide = true;
  s.rightMouseKey = 3;
  s.clipboardMaxCount = 55;
  s.autoClearClipboard = true;
  s.autoCaptureClipboardText = false;
  s.prohibtCapturingText = true;
  s.prohibtCapturingTextLength = 7;
  s.autoCaptureClipboardImage = true;
  s.prohibtCapturingImage = true;
  s.prohibtCapturingImageLength = 8;
  s.currentLanguage = u"\u7B80\u4F53\u4E2D\u6587 (Deutsch \u00C4\u00D6)";
  s.organizeWindowMaxnize = true;
  s.organizeWindowWidth = 901;
  s.organizeWindowHeight = 702;
  s.organizeWindowTreeWidth = 203;
  s.textWindowMaxnize = true;
  s.textWindowWidth = 604;
  s.textWindowHeight = 505;
  s.imageWindowMaxnize = true;
  s.imageWindowWidth = 606;
  s.imageWindowHeight = 507;
  s.viewWindowMaxnize = true;
  s.viewWindowWidth = 608;
  s.viewWindowHeight = 509;
  return s;
}

TEST(Settings, NoFileLeavesTheValuesAlone) {
  test::TempDir dir;
  Settings firstRun;
  // With no file, ReadSettings returns false and leaves every field as it was.
  EXPECT_FALSE(ReadSettings(dir / "Settings.ini", firstRun));
  EXPECT_EQ(firstRun, Settings{});
  EXPECT_FALSE(firstRun.autoCaptureClipboardImage);

  Settings current = Changed();
  EXPECT_FALSE(ReadSettings(dir / "Settings.ini", current));
  EXPECT_EQ(current, Changed());
}

TEST(Settings, WritesAllKeysInOrderInGeneral) {
  test::TempDir dir;
  Settings s;
  // The third argument is the popup folder index, and -1 writes 0. All 27 keys land in [General]
  // with CRLF endings.
  ASSERT_TRUE(WriteSettings(dir / "Settings.ini", s, -1));
  std::string expected = "[General]\r\n";
  const std::string values[] = {"0",   "-1",  "268", "0",   "2",   "20",  "0",   "1",   "0",
                                "100", "0",   "0",   "1000", "Default(English)", "0", "780", "580", "120",
                                "0",   "560", "460", "0",   "560", "460", "0",   "560", "460"};
  for (std::size_t i = 0; i < std::size(kKeyOrder); ++i) expected += std::string(kKeyOrder[i]) + "=" + values[i] + "\r\n";
  EXPECT_EQ(test::ReadText(dir / "Settings.ini"), expected);
}

TEST(Settings, RoundTripKeepsEveryValue) {
  test::TempDir dir;
  Settings written = Changed();
  // Passing 9 matches Changed()'s popupFolderIndex, so the struct read back equals Changed().
  ASSERT_TRUE(WriteSettings(dir / "Settings.ini", written, 9));
  Settings read;
  ASSERT_TRUE(ReadSettings(dir / "Settings.ini", read));
  EXPECT_EQ(read, Changed());
}

TEST(Settings, PopupFolderIndexComesFromThePopupFolder) {
  test::TempDir dir;
  Settings s = Changed();  // popupFolderIndex 9 from an earlier load
  // WriteSettings also stores the index it wrote back into the struct: the earlier 9 becomes 0.
  ASSERT_TRUE(WriteSettings(dir / "Settings.ini", s, -1));
  EXPECT_EQ(s.popupFolderIndex, 0);
  EXPECT_EQ(IniFile::Load(dir / "Settings.ini")->value("General", "PopupFolderIndex"), "0");

  ASSERT_TRUE(WriteSettings(dir / "Settings.ini", s, 31));
  EXPECT_EQ(IniFile::Load(dir / "Settings.ini")->value("General", "PopupFolderIndex"), "31");
}

TEST(Settings, SectionWithoutKeysGivesMissingKeyValues) {
  test::TempDir dir;
  test::WriteText(dir / "Settings.ini", "[General]\r\n");
  Settings s = Changed();
  // An empty [General] still counts as a file, so every field is reset to its missing-key value.
  ASSERT_TRUE(ReadSettings(dir / "Settings.ini", s));
  Settings expected;
  expected.autoCaptureClipboardImage = true;  // the one key whose missing-key value differs
  EXPECT_EQ(s, expected);
}

TEST(Settings, ValuesAreReadAsTheProfileFunctionsRead) {
  test::TempDir dir;
  // autohide=2 is nonzero, so it reads as true. abc, none and an empty value hold no number and
  // take their missing-key values. 0x12C reads as 300 and -40px as -40. The quoted language is
  // trimmed, unquoted and decoded from UTF-8.
  test::WriteText(dir / "Settings.ini",
                  "[general]\n"
                  "autohide=2\n"
                  "AutoClearClipboard = abc\n"
                  "AutoCaptureClipboardImage=none\n"
                  "AutoCaptureClipboardText=0\n"
                  "MenuWidth=0x12C\n"
                  "MenuBarLeft=-40px\n"
                  "ClipboardMaxCount=\n"
                  "CurrentLanguage=  \"Fran\xC3\xA7" "ais\"  \n");
  Settings s;
  ASSERT_TRUE(ReadSettings(dir / "Settings.ini", s));
  EXPECT_TRUE(s.autoHide);
  EXPECT_FALSE(s.autoClearClipboard);
  EXPECT_TRUE(s.autoCaptureClipboardImage);  // not a number: its missing-key value
  EXPECT_FALSE(s.autoCaptureClipboardText);
  EXPECT_EQ(s.menuWidth, 300);
  EXPECT_EQ(s.menuBarLeft, -40);
  EXPECT_EQ(s.clipboardMaxCount, 20);
  EXPECT_EQ(s.currentLanguage, u"Fran\u00E7ais");
}

TEST(Settings, WritingKeepsForeignContentAndReportsFailures) {
  test::TempDir dir;
  test::WriteText(dir / "Settings.ini", "[Extra]\r\nMine=1\r\n[General]\r\nAutoHide=1\r\n");
  Settings s;
  // Only the [General] keys are rewritten, so [Extra] survives and AutoHide=1 becomes 0.
  ASSERT_TRUE(WriteSettings(dir / "Settings.ini", s, 0));
  const auto ini = IniFile::Load(dir / "Settings.ini");
  EXPECT_EQ(ini->value("Extra", "Mine"), "1");
  EXPECT_EQ(ini->value("General", "AutoHide"), "0");
  EXPECT_EQ(ini->value("General", "ViewWindowHeight"), "460");

  std::string error;
  std::filesystem::create_directories(dir / "Blocked.ini");  // a folder where the file should go
  // A folder at the file's path makes the write fail and fills error. A missing parent folder is
  // not created, so that write fails too.
  EXPECT_FALSE(WriteSettings(dir / "Blocked.ini", s, 0, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(WriteSettings(dir / "missing" / "Settings.ini", s, 0));
}

}  // namespace
}  // namespace gd::app
