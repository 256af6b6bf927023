// Small trees shared by the store tests.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "store/ItemTree.h"

namespace gd::test {

// A fresh empty folder under the system temp folder, removed on destruction.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("gdtest-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// All > {Manage > {Exit}, Clipboards > {one, two}, Texts > {Sub > {deep}}}
inline ItemTree SampleTree() {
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

inline std::vector<std::u16string> Names(const ItemTree& t) {
  std::vector<std::u16string> out;
  for (const Node* n : t.preorder()) out.push_back(n->text);
  return out;
}

}  // namespace gd::test
