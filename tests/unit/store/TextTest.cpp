/*
 * Tests UTF-8 and UTF-16 conversion with replacement of bad input, comparisons that fold case only
 * for A to Z, and hex parsing and formatting.
 */
#include <gtest/gtest.h>

#include "store/Text.h"

using namespace gd;

TEST(Text, Utf8RoundTripKeepsCharactersOutsideTheBasicPlane) {
  const std::string s = "Grüße 😀 ∑";
  const std::u16string u = Utf8ToUtf16(s);
  EXPECT_EQ(u, u"Grüße 😀 ∑");
  EXPECT_EQ(Utf16ToUtf8(u), s);
}

TEST(Text, InvalidInputBecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");  // truncated sequence
  // A lone surrogate becomes the three UTF-8 bytes of U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, NamesCompareIgnoringCaseOfAToZOnly) {
  EXPECT_TRUE(SameTextAZ(u"Hello", u"hELLO"));
  EXPECT_FALSE(SameTextAZ(u"Ärger", u"ärger"));  // letters beyond A-Z keep their case
  // The result is -1, 0 or 1, and a string that matches the other's start sorts first.
  EXPECT_EQ(CompareTextAZ(u"abc", u"ABD"), -1);
  EXPECT_EQ(CompareTextAZ(u"ab", u"AB"), 0);
  EXPECT_EQ(CompareTextAZ(u"abc", u"AB"), 1);
}

TEST(Text, HexParsingAndFormatting) {
  int64_t v = 0;
  EXPECT_TRUE(ParseHex(u"0016", v));
  EXPECT_EQ(v, 0x16);
  EXPECT_TRUE(ParseHex(u"abBA", v));
  EXPECT_EQ(v, 0xABBA);
  EXPECT_FALSE(ParseHex(u"Hell", v));
  EXPECT_FALSE(ParseHex(u"", v));
  // Hex pads to the given width but does not cut, so 0x12345 keeps all five digits.
  EXPECT_EQ(Hex(0x16, 4), u"0016");
  EXPECT_EQ(Hex(0x12345, 4), u"12345");
  EXPECT_EQ(Hex(0xFF000008, 8), u"FF000008");
}
