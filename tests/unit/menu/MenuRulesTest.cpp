// Drag-and-drop rules of the menus and the Save As helpers.
#include <gtest/gtest.h>

#include "menu/MenuGeometry.h"
#include "store/Text.h"

using namespace gd;
using namespace gd::menu;

namespace {

struct Fixture {
  ItemTree t;
  Node* root;
  Node* folder;
  Node* a;
  Node* b;
  Node* c;
  Node* sub;
  Node* inner;
  Node* sep;
  Node* cmd;
  Node* empty;
  Fixture() {
    root = t.addChild(nullptr, MakeNode(kind::Folder, u"All"));
    Node* manage = t.addChild(root, MakeNode(kind::Folder, u"Manage"));
    cmd = t.addChild(manage, MakeNode(kind::Command, u"Help"));
    folder = t.addChild(root, MakeNode(kind::Folder, u"Texts"));
    a = t.addChild(folder, MakeNode(kind::Text, u"A"));
    b = t.addChild(folder, MakeNode(kind::Text, u"B"));
    c = t.addChild(folder, MakeNode(kind::Text, u"C"));
    sub = t.addChild(folder, MakeNode(kind::Folder, u"Sub"));
    inner = t.addChild(sub, MakeNode(kind::Text, u"Inner"));
    sep = t.addChild(folder, MakeNode(kind::Separator, u"-"));
    empty = t.addChild(root, MakeNode(kind::Folder, u"Empty"));
  }
  std::u16string names(const Node* n) const {
    std::u16string s;
    for (const auto& ch : n->children()) s += ch->text + u",";
    return s;
  }
};

}  // namespace

TEST(MenuDrop, MovesBeforeTheTarget) {
  {
    Fixture f;
    DropReload r;
    ASSERT_TRUE(ApplyDrop(f.t, f.a, f.c, f.folder, false, &r));
    EXPECT_EQ(f.names(f.folder), u"B,A,C,Sub,-,");
    EXPECT_TRUE(r.targetWindow);
    EXPECT_FALSE(r.sourceWindow);
  }
  {
    Fixture f;
    ASSERT_TRUE(ApplyDrop(f.t, f.c, f.a, f.folder, false, nullptr));
    EXPECT_EQ(f.names(f.folder), u"C,A,B,Sub,-,");
  }
}

TEST(MenuDrop, OntoTheEmptyPlaceholderAndIntoSubMenus) {
  Fixture f;
  DropReload r;
  ASSERT_TRUE(ApplyDrop(f.t, f.b, nullptr, f.empty, false, &r));
  EXPECT_EQ(f.names(f.empty), u"B,");
  EXPECT_TRUE(r.sourceWindow && r.targetWindow);
  // From a menu into one of its sub-menus: both windows reload.
  ASSERT_TRUE(ApplyDrop(f.t, f.a, f.inner, f.sub, false, &r));
  EXPECT_EQ(f.names(f.sub), u"A,Inner,");
  EXPECT_TRUE(r.sourceWindow && r.targetWindow);
  // The same after the user switched menus along the bar: only the target.
  ASSERT_TRUE(ApplyDrop(f.t, f.c, f.inner, f.sub, true, &r));
  EXPECT_FALSE(r.sourceWindow);
  // A folder moves with everything in it.
  ASSERT_TRUE(ApplyDrop(f.t, f.sub, nullptr, f.empty, false, &r));
  EXPECT_EQ(f.sub->parent(), f.empty);
  EXPECT_EQ(f.names(f.sub), u"A,C,Inner,");
}

TEST(MenuDrop, Refusals) {
  Fixture f;
  struct Case {
    const char* what;
    Node* source;
    Node* target;
    Node* folder;
  };
  const Case cases[] = {
      {"onto itself", f.a, f.a, f.folder},
      {"folder onto an item inside it", f.sub, f.inner, f.sub},
      {"folder onto its own empty placeholder", f.sub, nullptr, f.sub},
      {"onto a separator", f.a, f.sep, f.folder},
      {"onto a Manage command", f.a, f.cmd, f.cmd->parent()},
      {"a separator", f.sep, f.a, f.folder},
      {"nothing", nullptr, f.a, f.folder},
  };
  const std::u16string before = f.names(f.folder);
  for (const Case& c : cases) {
    EXPECT_FALSE(DropAllowed(c.source, c.target, c.folder)) << c.what;
    EXPECT_FALSE(ApplyDrop(f.t, c.source, c.target, c.folder, false, nullptr)) << c.what;
  }
  EXPECT_EQ(f.names(f.folder), before);
  EXPECT_TRUE(DropAllowed(f.inner, f.a, f.folder));
  EXPECT_TRUE(DropAllowed(f.a, f.sub, f.folder));
}

TEST(SaveAsHelpers, SafeFileName) {
  EXPECT_EQ(SafeFileName(u"a/b:c?"), u"abc");
  EXPECT_EQ(SafeFileName(u"   lead and trail  "), u"lead and trail  ");
  EXPECT_EQ(SafeFileName(u" \"*/:<>?\\| x"), u"x");
  EXPECT_EQ(SafeFileName(u"\u00e9t\u00e9 \u2603\t"), u"\u00e9t\u00e9 \u2603\t");
}

TEST(SaveAsHelpers, TextFileIsUtf16WithCrLfLines) {
  auto decode = [](const std::string& bytes) {
    std::u16string s;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      s += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    return s;
  };
  const std::string e = EncodeTextFile(u"a\nb\r\nc\rd");
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(e.substr(0, 2), std::string("\xFF\xFE", 2));
  EXPECT_EQ(decode(e), u"a\r\nb\r\nc\r\nd\r\n");
  EXPECT_EQ(decode(EncodeTextFile(u"x\n\ny\n")), u"x\r\n\r\ny\r\n");
  EXPECT_EQ(decode(EncodeTextFile(u"\u20ac")), u"\u20ac\r\n");
  EXPECT_EQ(EncodeTextFile(u""), std::string("\xFF\xFE", 2));
}

TEST(SaveAsHelpers, PictureTypes) {
  EXPECT_EQ(PictureTypeOfName(u"photo.PNG"), 2);
  EXPECT_EQ(PictureTypeOfName(u"photo.jpeg"), 4);
  EXPECT_EQ(PictureTypeOfName(u"photo.tiff"), 7);
  EXPECT_EQ(PictureTypeOfName(u"photo.ico"), 0);
  EXPECT_EQ(PictureTypeOfName(u"FromClipboard-142503075"), 0);
  EXPECT_EQ(WithPictureType(u"photo.png", 3), u"photo.jpg");
  EXPECT_EQ(WithPictureType(u"photo", 1), u"photo.bmp");
  EXPECT_EQ(WithPictureType(u"dir.x/photo", 5), u"dir.x/photo.gif");
}
