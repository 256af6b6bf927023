/*
 * Keeps an ordered forest in which each node owns its children through unique_ptr and the tree
 * owns the top-level list, while each node also points back at its parent and its tree. Changes go
 * through adopt and take, which keep those back pointers in step, and then through changed().
 * changed() marks the cached pre-order list stale and calls onChanged at once, or only once at the
 * end of a beginUpdate/endUpdate batch. preorder() rebuilds that list and every absolute index on
 * demand.
 */
#include "store/ItemTree.h"

#include <algorithm>

namespace gd {

// Example: u"ab\0c" gives "ab"; text without a zero unit is returned whole.
std::u16string_view Node::textPayloadView() const {
  std::u16string_view v(textPayload);
  const auto z = v.find(u'\0');
  return z == std::u16string_view::npos ? v : v.substr(0, z);
}

int Node::level() const {
  int l = 0;
  for (const Node* p = parent_; p; p = p->parent_) ++l;
  return l;
}

int Node::indexInParent() const {
  // A node with no parent and no tree searches its own children, which never contain it, so it
  // gets -1.
  const auto& sibs = parent_ ? parent_->children_ : (tree_ ? tree_->topLevel() : children_);
  for (std::size_t i = 0; i < sibs.size(); ++i)
    if (sibs[i].get() == this) return static_cast<int>(i);
  return -1;
}

Node* Node::nextSibling() const {
  const int i = indexInParent();
  // -1 returns before tree_ is used; a found top-level node always has tree_ set.
  if (i < 0) return nullptr;
  const auto& sibs = parent_ ? parent_->children_ : tree_->topLevel();
  return static_cast<std::size_t>(i + 1) < sibs.size() ? sibs[i + 1].get() : nullptr;
}

Node* Node::prevSibling() const {
  const int i = indexInParent();
  if (i <= 0) return nullptr;
  const auto& sibs = parent_ ? parent_->children_ : tree_->topLevel();
  return sibs[i - 1].get();
}

int Node::absoluteIndex() const {
  if (!tree_) return -1;
  // A stale cache is rebuilt first, which refreshes absIndex_.
  tree_->preorder();
  return absIndex_;
}

// Parent, tree, children and cached index are left untouched, so the copy can be placed anywhere.
void Node::copyRecordFrom(const Node& o) {
  text = o.text;
  imageIndex = o.imageIndex;
  selectedIndex = o.selectedIndex;
  stateIndex = o.stateIndex;
  expandedImageIndex = o.expandedImageIndex;
  overlayIndex = o.overlayIndex;
  textPayload = o.textPayload;
  streamPayload = o.streamPayload;
}

std::unique_ptr<Node> MakeNode(int32_t k, std::u16string text, std::u16string textPayload) {
  auto n = std::make_unique<Node>();
  n->text = std::move(text);
  n->imageIndex = k;
  n->selectedIndex = k == kind::Folder ? kind::FolderSelected : k;
  n->textPayload = std::move(textPayload);
  return n;
}

ItemTree::ItemTree(ItemTree&& o) noexcept { *this = std::move(o); }

ItemTree& ItemTree::operator=(ItemTree&& o) noexcept {
  if (this == &o) return *this;
  // Nodes move by pointer, so their parent links stay valid and only tree_ is updated; onChanged
  // and the batch state are not transferred.
  top_ = std::move(o.top_);
  o.top_.clear();
  o.orderValid_ = false;
  orderValid_ = false;
  // Re-point every node at its new owner.
  std::vector<Node*> stack;
  for (auto& t : top_) stack.push_back(t.get());
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->tree_ = this;
    for (auto& c : n->children_) stack.push_back(c.get());
  }
  changed();
  return *this;
}

const std::vector<Node*>& ItemTree::preorder() const {
  if (orderValid_) return order_;
  order_.clear();
  std::vector<Node*> stack;
  // Children are pushed in reverse so the first is popped first. Example: top [A, B] with A
  // holding [C, D] gives A, C, D, B at indexes 0 to 3.
  for (auto it = top_.rbegin(); it != top_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->absIndex_ = static_cast<int>(order_.size());
    order_.push_back(n);
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
  }
  orderValid_ = true;
  return order_;
}

int ItemTree::count() const { return static_cast<int>(preorder().size()); }

Node* ItemTree::nodeAt(int i) const {
  const auto& o = preorder();
  return (i >= 0 && static_cast<std::size_t>(i) < o.size()) ? o[i] : nullptr;
}

void ItemTree::adopt(Node* node, Node* parent) {
  // Only the given node's parent changes; its descendants keep their parent links and just get
  // tree_.
  node->parent_ = parent;
  node->tree_ = this;
  if (node->children_.empty()) return;  // the common case while loading: no walk needed
  std::vector<Node*> stack{node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->tree_ = this;
    for (auto& c : n->children_) stack.push_back(c.get());
  }
}

Node* ItemTree::addChild(Node* parent, std::unique_ptr<Node> node) {
  Node* raw = node.get();
  adopt(raw, parent);
  siblingsOf(parent).push_back(std::move(node));
  changed();
  return raw;
}

Node* ItemTree::insertAt(Node* parent, std::size_t index, std::unique_ptr<Node> node) {
  auto& sibs = siblingsOf(parent);
  // The index is clamped: 10 among 3 siblings appends at position 3.
  index = std::min(index, sibs.size());
  Node* raw = node.get();
  adopt(raw, parent);
  sibs.insert(sibs.begin() + static_cast<std::ptrdiff_t>(index), std::move(node));
  changed();
  return raw;
}

Node* ItemTree::insertBefore(Node* sibling, std::unique_ptr<Node> node) {
  if (!sibling) return addChild(nullptr, std::move(node));
  return insertAt(sibling->parent_, static_cast<std::size_t>(sibling->indexInParent()), std::move(node));
}

std::unique_ptr<Node> ItemTree::take(Node* node) {
  // A node of another tree, or one already detached, gives null.
  if (!node || node->tree_ != this) return nullptr;
  auto& sibs = siblingsOf(node->parent_);
  auto it = std::find_if(sibs.begin(), sibs.end(), [&](const auto& p) { return p.get() == node; });
  if (it == sibs.end()) return nullptr;
  std::unique_ptr<Node> owned = std::move(*it);
  sibs.erase(it);
  // Only the subtree root loses its parent, so the subtree stays whole.
  owned->parent_ = nullptr;
  std::vector<Node*> stack{owned.get()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->tree_ = nullptr;
    n->absIndex_ = -1;
    for (auto& c : n->children_) stack.push_back(c.get());
  }
  changed();
  return owned;
}

bool ItemTree::moveBefore(Node* node, Node* before) {
  // Refusing a `before` inside node's subtree prevents putting a node under itself. The position
  // of `before` is read after take, so it already reflects the removal.
  if (!node || !before || node == before || IsDescendantOf(before, node)) return false;
  beginUpdate();
  auto owned = take(node);
  insertBefore(before, std::move(owned));
  endUpdate();
  return true;
}

bool ItemTree::moveToEnd(Node* node, Node* parent) {
  if (!node || node == parent || (parent && IsDescendantOf(parent, node))) return false;
  beginUpdate();
  auto owned = take(node);
  addChild(parent, std::move(owned));
  endUpdate();
  return true;
}

// The returned pointer is dropped, which destroys the whole subtree.
void ItemTree::remove(Node* node) { take(node); }

void ItemTree::clear() {
  top_.clear();
  changed();
}

void ItemTree::beginUpdate() { ++updateDepth_; }

void ItemTree::endUpdate() {
  // An unmatched endUpdate at depth 0 does nothing; observers hear once, and only if something
  // changed.
  if (updateDepth_ > 0 && --updateDepth_ == 0 && pendingChange_) {
    pendingChange_ = false;
    if (onChanged) onChanged();
  }
}

void ItemTree::changed() {
  // The cache is invalidated even inside a batch, so lookups made during it see the new order.
  orderValid_ = false;
  if (updateDepth_ > 0) {
    pendingChange_ = true;
  } else if (onChanged) {
    onChanged();
  }
}

std::unique_ptr<Node> ItemTree::CloneSubtree(const Node& node) {
  auto copy = std::make_unique<Node>();
  copy->copyRecordFrom(node);
  for (const auto& c : node.children_) {
    // Copies get parent_ here; tree_ is set only when addChild adopts them.
    auto cc = CloneSubtree(*c);
    cc->parent_ = copy.get();
    copy->children_.push_back(std::move(cc));
  }
  return copy;
}

ItemTree ItemTree::clone() const {
  ItemTree t;
  for (const auto& n : top_) t.addChild(nullptr, CloneSubtree(*n));
  return t;
}

bool IsDescendantOf(const Node* node, const Node* ancestor) {
  if (!node || !ancestor) return false;
  // The walk starts at the parent, so a node is not its own descendant.
  for (const Node* p = node->parent(); p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

}  // namespace gd
