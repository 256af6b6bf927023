/*
 * Tests the font prefix a text payload may start with: four hex digits giving the length of a
 * description, then the description as a two-digit name length and name, a two-digit style length
 * and style list, two charset digits and eight colour digits. ItemText returns what follows the
 * prefix, and ApplyItemFont copies the decoded fields into a FontSpec but leaves its size alone.
 */
#include <gtest/gtest.h>

#include "store/FontPrefix.h"
#include "store/ItemTree.h"

using namespace gd;

// "06Tahoma02[]00FF000008" is 22 characters, hence the prefix 0016; the style list for three flags
// is 29 characters, written 1D.
TEST(FontPrefix, EncodesTheDefaultFont) {
  FontSpec f;
  f.name = u"Tahoma";
  EXPECT_EQ(EncodeFontDescription(f), u"06Tahoma02[]00FF000008");
  EXPECT_EQ(EncodeFontPrefix(f), u"001606Tahoma02[]00FF000008");
  f.bold = f.italic = f.strikeOut = true;
  f.charset = 0xEE;
  f.color = 0x0000FF;
  EXPECT_EQ(EncodeFontDescription(f), u"06Tahoma1D[fsBold,fsItalic,fsStrikeOut]EE000000FF");
}

TEST(FontPrefix, DescriptionsRoundTrip) {
  FontSpec f;
  f.name = u"A font with a rather long name";
  f.underline = true;
  f.charset = 2;
  f.color = 0x123456;
  FontSpec g;
  g.size = 17;
  DecodeFontDescription(EncodeFontDescription(f), g);
  EXPECT_EQ(g.name, f.name);
  EXPECT_TRUE(g.underline);
  EXPECT_FALSE(g.bold);
  EXPECT_EQ(g.charset, 2);
  EXPECT_EQ(g.color, 0x123456u);
  EXPECT_EQ(g.size, 17);  // the size is never part of a description
}

struct PayloadCase {
  std::u16string payload;
  std::u16string text;
  std::u16string fontName;  // after applying to a font named "Start"
  bool boldAfter;
  uint32_t colorAfter;
};

// Each case applies the payload to a bold font named Start with colour 0x42 and size 11. A prefix
// running past the payload leaves the text empty and the font unchanged; an empty style list "[]"
// clears bold, while a missing style list or missing colour digits keep bold and colour.
TEST(FontPrefix, ItemTextAndApplyItemFont) {
  const PayloadCase cases[] = {
      {u"001606Tahoma02[]00FF000008Hello", u"Hello", u"Tahoma", false, 0xFF000008},
      {u"Hello", u"Hello", u"Start", true, 0x42},               // no prefix
      {u"ABBA rocks", u"", u"Start", true, 0x42},               // looks like a prefix of 0xABBA
      {u"0009" u"05Arial00" u"Hi", u"Hi", u"Arial", true, 0x42},  // style length 0: only the name
      {u"", u"", u"Start", true, 0x42},
      {u"00", u"00", u"Start", true, 0x42},                     // a short payload parses what there is: 0
      {u"0004", u"", u"Start", true, 0x42},                     // prefix longer than the payload
      {u"000C06Tahoma02[]X", u"X", u"Tahoma", false, 0x42},     // no charset or colour digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.payload.begin(), c.payload.end()));
    auto n = MakeNode(kind::Text, u"n", c.payload);
    EXPECT_EQ(ItemText(n.get()), c.text);
    FontSpec f;
    f.name = u"Start";
    f.bold = true;
    f.color = 0x42;
    f.size = 11;
    ApplyItemFont(n.get(), f);
    EXPECT_EQ(f.name, c.fontName);
    EXPECT_EQ(f.bold, c.boldAfter);
    EXPECT_EQ(f.color, c.colorAfter);
    EXPECT_EQ(f.size, 11);
  }
  EXPECT_EQ(ItemText(nullptr), u"");
}

TEST(FontPrefix, PayloadIsReadUpToItsFirstZeroUnit) {
  auto n = MakeNode(kind::Text, u"n", std::u16string(u"xyz\0def", 7));
  EXPECT_EQ(ItemText(n.get()), u"xyz");
}
