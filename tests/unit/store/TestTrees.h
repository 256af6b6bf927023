// Small trees shared by the store tests.
#pragma once

#include <string>
#include <vector>

#include "common/TempDir.h"
#include "store/ItemTree.h"

namespace gd::test {

// All > {Manage > {Exit}, Clipboards > {one, two}, Texts > {Sub > {deep}}}
inline ItemTree SampleTree() {
  // Nine nodes under All, at most three levels deep; "one" carries a font prefix and "two" plain
  // text, so tests have both payload forms.
  ItemTree t;
  Node* all = t.addChild(nullptr, MakeNode(kind::Folder, u"All"));
  Node* manage = t.addChild(all, MakeNode(kind::Folder, u"Manage"));
  t.addChild(manage, MakeNode(kind::Command, u"Exit"));
  Node* clip = t.addChild(all, MakeNode(kind::Folder, u"Clipboards"));
  t.addChild(clip, MakeNode(kind::Text, u"one", u"001606Tahoma02[]00FF000008one"));
  t.addChild(clip, MakeNode(kind::Text, u"two", u"two"));
  Node* texts = t.addChild(all, MakeNode(kind::Folder, u"Texts"));
  Node* sub = t.addChild(texts, MakeNode(kind::Folder, u"Sub"));
  t.addChild(sub, MakeNode(kind::Website, u"deep", u"https://example.org/"));
  return t;
}

// Node texts in preorder, without levels, for comparing tree shapes as flat lists.
inline std::vector<std::u16string> Names(const ItemTree& t) {
  std::vector<std::u16string> out;
  for (const Node* n : t.preorder()) out.push_back(n->text);
  return out;
}

}  // namespace gd::test
