/*
 * Checks the Save As helpers and the copy of program and data files against fixed expectations.
 * Name cleaning, filter lookup and text encoding are driven by case tables, and SaveItemAs runs on
 * one item of each kind in a temporary tree. Expected text files come from the local Utf16File
 * helper. The copy test builds a fake install in a temporary directory, copies it in both forms,
 * and checks the progress label, maximum and positions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ImageTestUtil.h"
#include "store/CopyProgram.h"
#include "store/SaveAs.h"
#include "store/Text.h"

using namespace gd;
using namespace gd::test;

namespace {

// Builds the expected bytes of a saved text file: a byte-order mark, then each UTF-16 code unit
// low byte first, so u"a" gives FF FE 61 00. Surrogate pairs pass through as two units.
Bytes Utf16File(std::u16string_view s) {
  Bytes b{0xFF, 0xFE};
  for (char16_t c : s) {
    b.push_back(static_cast<uint8_t>(c & 0xFF));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}

}  // namespace

TEST(SaveAs, SafeFileNameDropsReservedCharactersAndLeadingBlanks) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"a:b?c", u"abc"},
      {u"  x", u"x"},
      {u" a b ", u"a b "},
      {u"\"q\" * / : < > ? \\ |", u"q        "},
      {u"tab\there", u"tab\there"},
      {u"\u00e9t\u00e9 \u2603", u"\u00e9t\u00e9 \u2603"},
      {u"???", u""},
      {u": x", u"x"},
  };
  // Reserved characters are removed before leading blanks are dropped, since ": x" would otherwise
  // keep its blank. Trailing blanks and tabs are kept.
  for (const auto& [in, out] : cases) EXPECT_EQ(SafeFileName(in), out) << Utf16ToUtf8(in);

  Node text, site, image, folder;
  text.imageIndex = kind::Text;
  text.text = u"a:b?c";
  site.imageIndex = kind::Website;
  site.text = u"  x";
  image.imageIndex = kind::Image;
  image.text = u"pic:1.PNG";
  folder.imageIndex = kind::Folder;
  folder.text = u"f";
  // Text and website items get .txt after the cleaned name, a picture keeps the extension in its
  // name, and a folder gets no name.
  EXPECT_EQ(ProposedSaveAsName(text), u"abc.txt");
  EXPECT_EQ(ProposedSaveAsName(site), u"x.txt");
  EXPECT_EQ(ProposedSaveAsName(image), u"pic1.PNG");
  EXPECT_EQ(ProposedSaveAsName(folder), u"");
}

TEST(SaveAs, PictureFilterFollowsTheExtension) {
  // Indexes are one-based per spelling, so jpg and JPEG, and tif and Tiff, differ. Letter case
  // does not matter, and only the last extension counts: a.png.x gives 0, as do unknown or missing
  // extensions.
  const std::pair<std::u16string, int> cases[] = {{u"a.bmp", 1}, {u"a.PNG", 2},  {u"a.jpg", 3}, {u"a.JPEG", 4},
                                                  {u"a.gif", 5}, {u"a.tif", 6},  {u"a.Tiff", 7}, {u"a.ico", 0},
                                                  {u"bmp", 0},   {u"a.png.x", 0}};
  for (const auto& [name, index] : cases) EXPECT_EQ(PictureFilterIndex(name), index) << Utf16ToUtf8(name);
}

TEST(SaveAs, TextFilesAreUtf16WithCrLfAfterEveryLine) {
  // Each CR, LF or CRLF ends one line and becomes CRLF, and a final break adds no empty line.
  // Empty text gives only the byte-order mark.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"", u""},
      {u"a", u"a\r\n"},
      {u"a\nb", u"a\r\nb\r\n"},
      {u"a\rb", u"a\r\nb\r\n"},
      {u"a\r\nb\r\n", u"a\r\nb\r\n"},
      {u"a\n\nb", u"a\r\n\r\nb\r\n"},
      {u"\n", u"\r\n"},
      {u"\u20ac\U0001F600", u"\u20ac\U0001F600\r\n"},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(EncodeTextFile(text), Utf16File(lines)) << Utf16ToUtf8(text);
}

TEST(SaveAs, ItemsAreWrittenByKind) {
  TempDir dir;
  ImageStoreState state;
  state.imageFile = dir / "Images.db";
  ItemTree t;
  Node* f = t.addChild(nullptr, MakeNode(kind::Folder, u"F"));
  // A text item is saved without its font prefix; a website exactly as stored, even when its
  // first four characters look like a font prefix's length.
  Node* text = t.addChild(f, MakeNode(kind::Text, u"t", u"0006Tahoma" u"line 1\nline 2"));
  Node* site = t.addChild(f, MakeNode(kind::Website, u"w", u"cafe.example.org/x"));
  Node* folder = t.addChild(f, MakeNode(kind::Folder, u"sub"));
  ASSERT_TRUE(SaveItemAs(*text, dir / "t.txt", state));
  EXPECT_EQ(ReadBytes(dir / "t.txt"), Utf16File(u"line 1\r\nline 2\r\n"));
  ASSERT_TRUE(SaveItemAs(*site, dir / "w.txt", state));
  EXPECT_EQ(ReadBytes(dir / "w.txt"), Utf16File(u"cafe.example.org/x\r\n"));
  // A folder cannot be saved: the call returns false and creates no file.
  EXPECT_FALSE(SaveItemAs(*folder, dir / "f.txt", state));
  EXPECT_FALSE(std::filesystem::exists(dir / "f.txt"));

  // Pictures: the format of the extension; an unreadable one writes nothing.
  Node* pic = AddImageItemFromFile(t, f, PictureFile(dir, "p.png", 100, 60, ImageFormat::Png), 0, state);
  // The picture was added as PNG, and saving it to a .jpg path must give bytes sniffed as JPEG.
  ASSERT_TRUE(SaveItemAs(*pic, dir / "p.jpg", state));
  ImageFormat fmt;
  ASSERT_TRUE(SniffImageFormat(ReadBytes(dir / "p.jpg"), fmt));
  EXPECT_EQ(fmt, ImageFormat::Jpeg);
  // With the wrong password the stored picture cannot be read, so the call returns false, fills
  // the reason and writes nothing. A missing target folder throws IoError instead.
  state.password = u"wrong";
  std::string why;
  EXPECT_FALSE(SaveItemAs(*pic, dir / "q.png", state, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "q.png"));
  EXPECT_THROW(SaveItemAs(*text, dir / "no-such-folder" / "t.txt", state), IoError);
}

TEST(CopyProgramAndData, CopiesBothFormsAndReportsFailures) {
  TempDir src, dst;
  ProgramAndDataFiles files;
  files.programFile = src / "glyphdock";
  files.seedFile = src / "Default.db";
  files.languagesDir = src / "Languages";
  files.dataFile = src / "store" / "Data.db";
  files.imageFile = src / "store" / "Images.db";
  files.settingsFile = src / "store" / "Settings.ini";
  std::filesystem::create_directories(src / "store");
  // A directory named like a language file, so that only regular .ini files are copied.
  std::filesystem::create_directories(files.languagesDir / "sub.ini");
  for (const auto& p : {files.programFile, files.seedFile, files.dataFile, files.settingsFile,
                        files.languagesDir / "Deutsch.ini", files.languagesDir / "FRANCAIS.INI",
                        files.languagesDir / "notes.txt"})
    WriteBytes(p, Bytes{'x', static_cast<uint8_t>(p.filename().string()[0])});
  ::chmod(files.programFile.c_str(), 0755);

  std::vector<int64_t> bar;
  int64_t maximum = -1;
  std::string label;
  ProgressFn progress = [&](const ProgressEvent& e) {
    if (e.kind == ProgressEvent::Kind::Begin) {
      maximum = e.maximum;
      label = e.label->key;
    }
    if (e.kind == ProgressEvent::Kind::Move) bar.push_back(e.position);
  };
  // No Images.db yet: not a failure.
  auto failures = CopyProgramAndData(dst.path(), CopyForm::ProgramAndData, files, progress);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(label, "ProgressWindow\\Label\\Exporting_files");
  EXPECT_EQ(maximum, 6);
  EXPECT_EQ(bar.back(), 6);
  for (const char* name : {"glyphdock", "Default.db", "Data.db", "Settings.ini", "Languages/Deutsch.ini",
                           "Languages/FRANCAIS.INI"})
    EXPECT_TRUE(std::filesystem::is_regular_file(dst / name)) << name;
  EXPECT_FALSE(std::filesystem::exists(dst / "Languages" / "notes.txt"));
  EXPECT_FALSE(std::filesystem::exists(dst / "Languages" / "sub.ini"));
  EXPECT_FALSE(std::filesystem::exists(dst / "Images.db"));
  EXPECT_NE(std::filesystem::status(dst / "glyphdock").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);

  // The data-files form; a missing data file is reported, the others still copied.
  TempDir dst2;
  WriteBytes(files.imageFile, Bytes{1, 2, 3});
  std::filesystem::remove(files.dataFile);
  bar.clear();
  // This form copies only the data, image and settings files. The maximum is 3, and the bar
  // advances once per file, even for the removed Data.db, which comes back as the only failure
  // with its source path and a reason.
  failures = CopyProgramAndData(dst2.path(), CopyForm::DataFilesOnly, files, progress);
  EXPECT_EQ(label, "ProgressWindow\\Label\\Copying_files");
  EXPECT_EQ(maximum, 3);
  EXPECT_EQ(bar, (std::vector<int64_t>{1, 2, 3}));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].source, files.dataFile);
  EXPECT_FALSE(failures[0].reason.empty());
  EXPECT_EQ(ReadBytes(dst2 / "Images.db"), (Bytes{1, 2, 3}));
  EXPECT_TRUE(std::filesystem::exists(dst2 / "Settings.ini"));
  EXPECT_FALSE(std::filesystem::exists(dst2 / "glyphdock"));
}
