// The item context menu: opened by a right-click on a menu item or on a menu's empty area, it
// offers the New commands, four ways of pasting, and View, Rename, Edit, Delete and Save As,
// with the entries that do not apply to the item's kind disabled. It never takes the focus.
#pragma once

#include <QString>
#include <QWidget>

#include <array>

#include "menu/MenuGeometry.h"
#include "store/ItemTree.h"

namespace gd::menu {

class MenuSystem;

class ItemContextMenu : public QWidget {
 public:
  explicit ItemContextMenu(MenuSystem& system);

  Node* selectedNode() const { return selectedNode_; }
  void setSelectedNode(Node* node) { selectedNode_ = node; }
  // Builds the entries for the selected node, sizes the window, keeps it on screen, shows it.
  // The caller has moved the window's top-left corner to the pointer first.
  void openPopupMenu();

  int entryCount() const { return kContextEntryCount; }
  QString entryCaption(int i) const { return captions_[static_cast<std::size_t>(i)]; }
  bool entryEnabled(int i) const { return enabled_[static_cast<std::size_t>(i)]; }
  QRect entryRect(int i) const;
  // Runs entry i as a click would (ignored for separators and disabled entries).
  void clickEntry(int i);

  // Save As for an item (public for the program's other Save As callers and tests).
  void saveItemAs(Node* item);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  int entryAt(QPoint local) const;

  MenuSystem& sys_;
  Node* selectedNode_ = nullptr;
  std::array<QString, kContextEntryCount> captions_;
  std::array<bool, kContextEntryCount> enabled_{};
  std::array<int, kContextEntryCount> tops_{};
  int hot_ = -1;
};

}  // namespace gd::menu
