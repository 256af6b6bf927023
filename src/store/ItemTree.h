// The item tree: an ordered forest of nodes holding the whole collection.
//
// The first node is the root "All"; its children are the menus of the bar. A node's kind
// (ImageIndex) says what it is and which payload form it carries. Absolute indexes are
// pre-order positions over the whole forest; they are cached and recomputed lazily after
// a change, so lookups stay cheap for trees of any size.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gd {

namespace kind {
inline constexpr int32_t CutEntry = 0;
inline constexpr int32_t CopyEntry = 2;
inline constexpr int32_t Text = 4;
inline constexpr int32_t Folder = 6;
inline constexpr int32_t Stream = 11;
inline constexpr int32_t Symbol = 13;
inline constexpr int32_t Image = 15;
inline constexpr int32_t Website = 19;
inline constexpr int32_t Command = -1;
inline constexpr int32_t Separator = -2;
// The first command entry of the default tree carries this kind; it behaves as Command.
inline constexpr int32_t CommandFirst = -6;
// SelectedIndex of folders.
inline constexpr int32_t FolderSelected = 7;
}  // namespace kind

// Only kinds 11 and 15 carry a byte stream; every other kind, known or not, carries text.
constexpr bool HasStreamPayload(int32_t k) { return k == kind::Stream || k == kind::Image; }
// Kinds that can be dragged and dropped in menus.
constexpr bool IsDraggableKind(int32_t k) {
  return k == kind::Text || k == kind::Folder || k == kind::Stream || k == kind::Symbol ||
         k == kind::Image || k == kind::Website;
}

class ItemTree;

class Node {
 public:
  std::u16string text;             // the name shown in menus and trees
  int32_t imageIndex = kind::Text;  // the node kind
  int32_t selectedIndex = kind::Text;
  int32_t stateIndex = -1;
  int32_t expandedImageIndex = -1;
  int32_t overlayIndex = -1;
  // Payload; which one is meaningful is decided by HasStreamPayload(imageIndex).
  std::u16string textPayload;
  std::vector<uint8_t> streamPayload;

  int32_t kind() const { return imageIndex; }
  bool hasStreamPayload() const { return HasStreamPayload(imageIndex); }
  // The text payload up to its first zero unit, as it is stored.
  std::u16string_view textPayloadView() const;

  Node* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  Node* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  Node* firstChild() const { return child(0); }
  // 0 for a node without parent.
  int level() const;
  // Position among its siblings (or among the top-level nodes).
  int indexInParent() const;
  Node* nextSibling() const;
  Node* prevSibling() const;
  ItemTree* tree() const { return tree_; }
  // Absolute (pre-order) index over the whole forest; -1 when detached.
  int absoluteIndex() const;

  // Copies the record and payload, not the children or place.
  void copyRecordFrom(const Node& other);

 private:
  friend class ItemTree;
  Node* parent_ = nullptr;
  ItemTree* tree_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  mutable int absIndex_ = -1;
};

// Creates a node record with the defaults for new nodes of the given kind:
// StateIndex -1, ExpandedImageIndex -1, SelectedIndex 7 for folders and the kind for items.
std::unique_ptr<Node> MakeNode(int32_t kind, std::u16string text = {}, std::u16string textPayload = {});

class ItemTree {
 public:
  ItemTree() = default;
  ItemTree(const ItemTree&) = delete;
  ItemTree& operator=(const ItemTree&) = delete;
  ItemTree(ItemTree&& other) noexcept;
  ItemTree& operator=(ItemTree&& other) noexcept;

  const std::vector<std::unique_ptr<Node>>& topLevel() const { return top_; }
  bool empty() const { return top_.empty(); }
  // Number of nodes in the whole forest.
  int count() const;
  // The node with this absolute index, or null.
  Node* nodeAt(int absoluteIndex) const;
  // Pre-order list of every node (valid until the next change).
  const std::vector<Node*>& preorder() const;

  // Fixed nodes, found by position.
  Node* root() const { return top_.empty() ? nullptr : top_.front().get(); }
  Node* manageNode() const { return root() ? root()->child(0) : nullptr; }
  Node* clipboardsNode() const { return root() ? root()->child(1) : nullptr; }

  // Adds a last child of `parent` (a last top-level node when parent is null).
  Node* addChild(Node* parent, std::unique_ptr<Node> node);
  // Inserts before `sibling` (under the same parent).
  Node* insertBefore(Node* sibling, std::unique_ptr<Node> node);
  // Inserts as child number `index` of parent (clamped to the end).
  Node* insertAt(Node* parent, std::size_t index, std::unique_ptr<Node> node);
  // Moves `node` with its subtree to the position before `before`. Refused (false) when
  // `before` is `node` or one of its descendants.
  bool moveBefore(Node* node, Node* before);
  // Moves `node` to be the last child of `parent` (null: last top-level node).
  bool moveToEnd(Node* node, Node* parent);
  // Detaches the node with its subtree and returns it.
  std::unique_ptr<Node> take(Node* node);
  // Deletes the node and its subtree.
  void remove(Node* node);
  void clear();

  // Batch updates: observers hear of the changes once, at the outermost endUpdate.
  void beginUpdate();
  void endUpdate();
  bool updating() const { return updateDepth_ > 0; }
  // Called after every change outside a batch and once at the end of a batch with changes.
  std::function<void()> onChanged;

  // Deep copy of every node into a new tree.
  ItemTree clone() const;
  // Deep copy of one subtree (detached).
  static std::unique_ptr<Node> CloneSubtree(const Node& node);

 private:
  void changed();
  void adopt(Node* node, Node* parent);
  std::vector<std::unique_ptr<Node>>& siblingsOf(Node* parent) { return parent ? parent->children_ : top_; }

  std::vector<std::unique_ptr<Node>> top_;
  mutable std::vector<Node*> order_;
  mutable bool orderValid_ = false;
  int updateDepth_ = 0;
  bool pendingChange_ = false;
};

// True when `ancestor` is a proper ancestor of `node`.
bool IsDescendantOf(const Node* node, const Node* ancestor);

// RAII batch update.
class TreeBatch {
 public:
  explicit TreeBatch(ItemTree& t) : t_(t) { t_.beginUpdate(); }
  ~TreeBatch() { t_.endUpdate(); }
  TreeBatch(const TreeBatch&) = delete;
  TreeBatch& operator=(const TreeBatch&) = delete;

 private:
  ItemTree& t_;
};

}  // namespace gd
