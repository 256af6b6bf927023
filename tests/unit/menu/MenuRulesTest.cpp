// Drag-and-drop rules of the menus and the file-type switch of the picture Save As dialog.
#include <gtest/gtest.h>

#include "menu/MenuGeometry.h"
#include "store/Text.h"

using namespace gd;
using namespace gd::menu;

namespace {

// Builds All with a Manage folder holding one command, a Texts folder holding A, B, C, Sub (with
// Inner) and a separator, and an empty folder. Each test makes a fresh one because drops change
// the tree.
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
  // Lists the children's names, each followed by a comma, so any change of order shows in one
  // string.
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
    // The dragged item goes right before the target, so A dropped on C gives B,A,C. Within one
    // folder only the target window reloads.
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
  // A null target in an empty folder is its placeholder, and the item is appended there. Source
  // and target folders differ, so both windows reload.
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
  // Sub goes after B in Empty and still holds Inner and the A and C dropped into it above.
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
    // Each case must be refused both by the check and by the drop, which then leaves Texts
    // unchanged.
    EXPECT_FALSE(DropAllowed(c.source, c.target, c.folder)) << c.what;
    EXPECT_FALSE(ApplyDrop(f.t, c.source, c.target, c.folder, false, nullptr)) << c.what;
  }
  EXPECT_EQ(f.names(f.folder), before);
  // Moving from a sub-menu into its parent, and dropping onto a folder entry, are allowed.
  EXPECT_TRUE(DropAllowed(f.inner, f.a, f.folder));
  EXPECT_TRUE(DropAllowed(f.a, f.sub, f.folder));
}

TEST(SaveAsHelpers, PictureTypes) {
  // The index follows the order of PictureFilterIndex, and an existing extension is replaced. A
  // dot in a directory part is not taken as an extension.
  EXPECT_EQ(WithPictureType(u"photo.png", 3), u"photo.jpg");
  EXPECT_EQ(WithPictureType(u"photo", 1), u"photo.bmp");
  EXPECT_EQ(WithPictureType(u"dir.x/photo", 5), u"dir.x/photo.gif");
}
