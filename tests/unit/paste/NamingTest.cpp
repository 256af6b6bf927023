// Names of captured text items.
#include <gtest/gtest.h>

#include "paste/TextNaming.h"
#include "store/ImageNaming.h"
#include "store/ItemTree.h"

namespace gd::test {
namespace {

TEST(TextItemName, StartsAtTheFirstVisibleCharacterAndDropsLineBreaks) {
  struct Case {
    std::u16string text, name;
  };
  const std::u16string sixtyFive(65, u'x');
  const Case cases[] = {
      {u"Hello", u"Hello"},
      {u"  \r\n\t Hello", u"Hello"},
      {u"one\r\ntwo\nthree", u"onetwothree"},
      {u"tab\tinside", u"tab\tinside"},        // control characters after the start stay
      {u"   ", u"   "},                          // nothing visible: from the first character
      {u"\r\n", u""},
      {sixtyFive, std::u16string(61, u'x')},     // stops once longer than 60
      {u"\n" + sixtyFive, std::u16string(61, u'x')},
      {std::u16string(60, u'a') + u"\U0001F600tail", std::u16string(60, u'a')},  // no half emoji
      {std::u16string(59, u'a') + u"\U0001F600tail", std::u16string(59, u'a') + u"\U0001F600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(paste::MakeTextItemName(c.text, nullptr), c.name);
  }
}

TEST(UniqueName, CountsUpIgnoringCaseOfAToZOnly) {
  ItemTree t;
  Node* f = t.addChild(nullptr, MakeNode(kind::Folder, u"F"));
  EXPECT_EQ(gd::MakeUniqueName(u"Note", f), u"Note");
  t.addChild(f, MakeNode(kind::Text, u"note"));
  EXPECT_EQ(gd::MakeUniqueName(u"Note", f), u"Note (1)");
  t.addChild(f, MakeNode(kind::Text, u"NOTE (1)"));
  EXPECT_EQ(gd::MakeUniqueName(u"Note", f), u"Note (2)");
  // Letters outside A-Z keep their case: "Ä" and "ä" differ.
  t.addChild(f, MakeNode(kind::Text, u"\u00C4pfel"));
  EXPECT_EQ(gd::MakeUniqueName(u"\u00E4pfel", f), u"\u00E4pfel");
  // A new node already in the folder with an empty name takes part.
  t.addChild(f, MakeNode(kind::Text, u""));
  EXPECT_EQ(gd::MakeUniqueName(u"", f), u" (1)");
  // Long names keep their first 52 characters before the counter.
  const std::u16string longName(61, u'n');
  t.addChild(f, MakeNode(kind::Text, longName));
  EXPECT_EQ(gd::MakeUniqueName(longName, f), std::u16string(52, u'n') + u" (1)");
}

}  // namespace
}  // namespace gd::test
