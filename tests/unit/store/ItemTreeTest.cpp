/*
 * Tests ItemTree as a forest of Nodes whose absolute index is the preorder position across every
 * top-level tree, and checks that index, level and parent stay current after inserts, moves and
 * removals. Moves into a node's own subtree are refused, TreeBatch holds back onChanged until it
 * ends, and clone makes new nodes with the same fields.
 */
#include <gtest/gtest.h>

#include "TestTrees.h"
#include "store/ItemTree.h"

using namespace gd;
using gd::test::Names;
using gd::test::SampleTree;

// Preorder of the sample is All 0, Manage 1, Exit 2, Clipboards 3, one 4, two 5, Texts 6, Sub 7,
// deep 8; indexes outside 0 to 8 give null.
TEST(ItemTree, AbsoluteIndexesArePreorderOverTheForest) {
  ItemTree t = SampleTree();
  ASSERT_EQ(t.count(), 9);
  EXPECT_EQ(Names(t), (std::vector<std::u16string>{u"All", u"Manage", u"Exit", u"Clipboards", u"one", u"two",
                                                   u"Texts", u"Sub", u"deep"}));
  for (int i = 0; i < t.count(); ++i) EXPECT_EQ(t.nodeAt(i)->absoluteIndex(), i);
  EXPECT_EQ(t.nodeAt(9), nullptr);
  EXPECT_EQ(t.nodeAt(-1), nullptr);
  EXPECT_EQ(t.nodeAt(8)->level(), 3);
  EXPECT_EQ(t.manageNode()->text, u"Manage");
  EXPECT_EQ(t.clipboardsNode()->text, u"Clipboards");
  // A second top-level node follows the whole first tree.
  t.addChild(nullptr, MakeNode(kind::Folder, u"Other"));
  EXPECT_EQ(t.nodeAt(9)->text, u"Other");
  EXPECT_EQ(t.nodeAt(9)->level(), 0);
}

// Inserting "zero" before "one" shifts "two" from 5 to 6. Moving Texts before Clipboards places it
// at 3, after Manage and Exit. Moving "two" under Sub gives it level 3, so removing Texts takes
// Texts, Sub, deep and two: four nodes.
TEST(ItemTree, InsertMoveAndRemoveKeepIndexesCurrent) {
  ItemTree t = SampleTree();
  Node* clip = t.clipboardsNode();
  Node* two = clip->child(1);
  t.insertBefore(clip->child(0), MakeNode(kind::Text, u"zero"));
  EXPECT_EQ(clip->child(0)->text, u"zero");
  EXPECT_EQ(two->absoluteIndex(), 6);

  Node* texts = t.root()->child(2);
  EXPECT_TRUE(t.moveBefore(texts, t.clipboardsNode()));
  EXPECT_EQ(t.root()->child(1)->text, u"Texts");
  EXPECT_EQ(texts->absoluteIndex(), 3);

  // A node cannot move into its own subtree.
  EXPECT_FALSE(t.moveBefore(texts, texts->child(0)->child(0)));
  EXPECT_FALSE(t.moveToEnd(texts, texts->child(0)));

  EXPECT_TRUE(t.moveToEnd(two, texts->child(0)));
  EXPECT_EQ(two->parent()->text, u"Sub");
  EXPECT_EQ(two->level(), 3);

  const int before = t.count();
  t.remove(texts);
  EXPECT_EQ(t.count(), before - 4);
  EXPECT_EQ(t.root()->child(1)->text, u"Clipboards");
}

// The relation is strict: a node is not its own descendant, and null on either side gives false.
TEST(ItemTree, IsDescendantOf) {
  ItemTree t = SampleTree();
  Node* all = t.root();
  Node* deep = t.nodeAt(8);
  EXPECT_TRUE(IsDescendantOf(t.clipboardsNode(), all));
  EXPECT_TRUE(IsDescendantOf(deep, all));
  EXPECT_TRUE(IsDescendantOf(deep, deep->parent()->parent()));
  EXPECT_FALSE(IsDescendantOf(deep, deep));
  EXPECT_FALSE(IsDescendantOf(all, deep));
  EXPECT_FALSE(IsDescendantOf(deep, t.clipboardsNode()));
  EXPECT_FALSE(IsDescendantOf(nullptr, all));
  EXPECT_FALSE(IsDescendantOf(deep, nullptr));
}

// The hundred additions inside the batch raise nothing until it ends, which raises one
// notification; changes outside a batch notify each time.
TEST(ItemTree, BatchUpdatesNotifyOnceAtTheEnd) {
  ItemTree t = SampleTree();
  int notified = 0;
  t.onChanged = [&] { ++notified; };
  {
    TreeBatch batch(t);
    for (int i = 0; i < 100; ++i) t.addChild(t.clipboardsNode(), MakeNode(kind::Text, u"x"));
    EXPECT_EQ(notified, 0);
  }
  EXPECT_EQ(notified, 1);
  t.addChild(t.clipboardsNode(), MakeNode(kind::Text, u"y"));
  EXPECT_EQ(notified, 2);
}

TEST(ItemTree, NewNodesGetTheDefaultsOfTheirKind) {
  auto folder = MakeNode(kind::Folder, u"f");
  EXPECT_EQ(folder->selectedIndex, 7);
  EXPECT_EQ(folder->stateIndex, -1);
  EXPECT_EQ(folder->expandedImageIndex, -1);
  EXPECT_EQ(folder->overlayIndex, -1);
  EXPECT_EQ(MakeNode(kind::Website)->selectedIndex, kind::Website);
}

// The image node is added last under the root, so it is last in preorder; the clone must hold
// different pointers with equal texts, levels and payloads.
TEST(ItemTree, CloneCopiesEveryFieldAndPayload) {
  ItemTree t = SampleTree();
  Node* img = t.addChild(t.root(), MakeNode(kind::Image, u"pic"));
  img->streamPayload = {1, 2, 3};
  img->stateIndex = 5;
  ItemTree c = t.clone();
  ASSERT_EQ(c.count(), t.count());
  for (int i = 0; i < t.count(); ++i) {
    EXPECT_EQ(c.nodeAt(i)->text, t.nodeAt(i)->text);
    EXPECT_EQ(c.nodeAt(i)->level(), t.nodeAt(i)->level());
    EXPECT_EQ(c.nodeAt(i)->textPayload, t.nodeAt(i)->textPayload);
    EXPECT_NE(c.nodeAt(i), t.nodeAt(i));
  }
  EXPECT_EQ(c.nodeAt(t.count() - 1)->streamPayload, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(c.nodeAt(t.count() - 1)->stateIndex, 5);
}
