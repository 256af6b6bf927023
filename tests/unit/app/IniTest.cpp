/*
 * Checks the INI layer: how ParseProfileInt reads a leading number, how IniFile::Parse matches
 * sections and keys and cleans up values, how setValue edits the text in place, and how Load and
 * save use the file system. Parse takes raw bytes, including UTF-8 and UTF-16LE text with byte
 * order marks. text() gives the result back with CRLF line endings.
 */
#include "app/Ini.h"

#include <gtest/gtest.h>

#include <climits>

#include "common/TempDir.h"

namespace gd::app {
namespace {

// Every case passes a default of 42, which comes back only when no digit can be read at all. That
// is why "0x" and "0xZ" give 0, from their leading zero. Hex is read as 32 unsigned bits, so
// 0xFFFFFFFF becomes -1. Decimal overflow clamps to INT32_MAX or INT32_MIN, and "007" is decimal
// 7, not octal.
TEST(ParseProfileInt, ReadsLeadingNumbersLikeTheProfileFunctions) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {
      {"300", 300},           {"  -5 ", -5},         {"+7", 7},
      {"12abc", 12},          {"0x12C", 300},        {"0X12c", 300},
      {"-0x10", -16},         {"0xFFFFFFFF", -1},    {"0x", 0},
      {"0xZ", 0},             {"007", 7},            {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},                   {"abc", 42},
      {"", 42},               {"-", 42},             {" x1", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseProfileInt(c.text, 42), c.expected) << '"' << c.text << '"';
}

// Section and key names match regardless of case and surrounding blanks. A value is split at its
// first equals sign, trimmed, and loses one pair of matching quotes. Only the first matching
// section and the first of duplicate keys count. Lines without an equals sign, comment lines and
// keys before any section are never found.
TEST(IniFile, ReadingRules) {
  const IniFile ini = IniFile::Parse(
      "Stray=before any section\n"
      "; comment=1\r\n"
      "[ general ]\r\n"
      "  Spaced Key  =   padded value  \r\n"
      "Quoted=\"  kept blanks  \"\n"
      "Single='x'\n"
      "Mismatched=\"x'\n"
      "OneQuote=\"\n"
      "Dup=first\n"
      "DUP=second\n"
      "NoEquals\n"
      "Empty=\n"
      "Equals=a=b\n"
      "[Other]\n"
      "Only=other\n"
      "[GENERAL]\n"
      "Later=ignored, only the first matching section counts\n");
  EXPECT_EQ(ini.value("General", "spaced key"), "padded value");
  EXPECT_EQ(ini.value("GENERAL", "Quoted"), "  kept blanks  ");
  EXPECT_EQ(ini.value("General", "Single"), "x");
  EXPECT_EQ(ini.value("General", "Mismatched"), "\"x'");
  EXPECT_EQ(ini.value("General", "OneQuote"), "\"");
  EXPECT_EQ(ini.value("General", "dup"), "first");
  EXPECT_EQ(ini.value("General", "NoEquals"), std::nullopt);
  EXPECT_EQ(ini.value("General", "Empty"), "");
  EXPECT_EQ(ini.value("General", "Equals"), "a=b");
  EXPECT_EQ(ini.value("General", "Only"), std::nullopt);
  EXPECT_EQ(ini.value("General", "Later"), std::nullopt);
  EXPECT_EQ(ini.value("General", "Stray"), std::nullopt);
  EXPECT_EQ(ini.value("General", "; comment"), std::nullopt);
  EXPECT_EQ(ini.value("other", "only"), "other");
  EXPECT_EQ(ini.value("Missing", "Only"), std::nullopt);
}

TEST(IniFile, ReadsByteOrderMarkedFiles) {
  EXPECT_EQ(IniFile::Parse("\xEF\xBB\xBF[General]\nKey=v\n").value("General", "Key"), "v");

  // UTF-16LE with BOM, as another editor may save it: [General] / Lang=Ä
  const std::u16string text = u"[General]\r\nLang=\u00C4\r\n";
  // The UTF-16LE bytes are built by hand, low byte first, after the FF FE mark. Parse must give
  // back the UTF-8 form of the same character.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  EXPECT_EQ(IniFile::Parse(bytes).value("General", "Lang"), "\xC3\x84");
}

TEST(IniFile, SetValueKeepsOtherLinesAndPlacesNewKeysInTheirSection) {
  IniFile ini = IniFile::Parse(
      "; my notes\n"
      "[General]\n"
      "A=1\n"
      "Unknown=kept\n"
      "\n"
      "[Other]\n"
      "A=other\n");
  // An existing key's line is rewritten using the caller's spelling of the key. A new key goes
  // after the section's last key and before its blank line. A new section is appended after a
  // blank separator line.
  ini.setValue("general", "a", "2");
  ini.setValue("General", "B", "3");
  ini.setValue("Third", "C", "4");
  EXPECT_EQ(ini.text(),
            "; my notes\r\n"
            "[General]\r\n"
            "a=2\r\n"
            "Unknown=kept\r\n"
            "B=3\r\n"
            "\r\n"
            "[Other]\r\n"
            "A=other\r\n"
            "\r\n"
            "[Third]\r\n"
            "C=4\r\n");
}

TEST(IniFile, ValuesThatReadingWouldChangeRoundTrip) {
  // Written bare, each of these values would be changed by reading: blanks would be trimmed or
  // quotes stripped. The list also covers an empty value and non-ASCII bytes, so setValue must
  // write all of them in a form Parse gives back unchanged.
  const std::string values[] = {"  leading", "trailing\t", "\"quoted\"", "'single'", "plain \"inner\" quotes",
                                "", "\xE4\xB8\xAD\xE6\x96\x87"};
  IniFile ini;
  for (std::size_t i = 0; i < std::size(values); ++i) ini.setValue("S", std::to_string(i), values[i]);
  const IniFile back = IniFile::Parse(ini.text());
  for (std::size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(back.value("S", std::to_string(i)), values[i]);

  // A line break cannot live in a line; it becomes a blank instead of breaking the file.
  ini.setValue("S", "Broken", "two\r\nlines");
  // The CR and the LF each become one blank, so two blanks separate the words.
  EXPECT_EQ(IniFile::Parse(ini.text()).value("S", "Broken"), "two  lines");
}

TEST(IniFile, LoadAndSave) {
  test::TempDir dir;
  EXPECT_FALSE(IniFile::Load(dir / "none.ini").has_value());

  IniFile ini;
  ini.setValue("General", "Key", "value");
  ini.save(dir / "a.ini");
  EXPECT_EQ(test::ReadText(dir / "a.ini"), "[General]\r\nKey=value\r\n");
  // save must leave no a.ini.tmp~ file behind next to the target.
  EXPECT_FALSE(std::filesystem::exists(dir / "a.ini.tmp~"));
  EXPECT_EQ(IniFile::Load(dir / "a.ini")->value("General", "Key"), "value");
}

}  // namespace
}  // namespace gd::app
