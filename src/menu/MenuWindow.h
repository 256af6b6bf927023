// A drop-down menu window: the children of one node of the item tree as painted entries of a
// single widget (rows, separators, symbol and image tiles, or the "(Empty)" placeholder), a
// toolbar for Cut, Copy and the New commands, scroll arrows for menus taller than the screen,
// cascading sub-menus, hover hints, and dragging items within and between menus.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "menu/MenuGeometry.h"
#include "store/ItemTree.h"

namespace gd::menu {

class MenuSystem;
struct ItemFont;

enum ToolButton { kToolCut = 0, kToolCopy, kToolNewMenu, kToolNewFolder, kToolNewText, kToolNewSymbols,
                  kToolNewWebsite, kToolNewImages, kToolCount };

class MenuWindow : public QWidget {
 public:
  MenuWindow(MenuSystem& system, MenuWindow* parentMenu);
  ~MenuWindow() override;

  Node* node() const { return node_; }
  void setNode(Node* node) { node_ = node; }
  bool showSubMenuAtRight() const { return showSubMenuAtRight_; }
  void setShowSubMenuAtRight(bool right) { showSubMenuAtRight_ = right; }
  int leftWidth() const { return leftWidth_; }
  void setLeftWidth(int x) { leftWidth_ = x; }
  void setOpeningAtCursor(bool on) { openingAtCursor_ = on; }
  MenuWindow* parentMenu() const { return parent_; }
  MenuWindow* subMenu() const { return sub_.get(); }
  int selectedItem() const { return selectedItem_; }

  // (Re)builds the entries for the node, sizes the window and places it near (aLeft, aTop).
  void loadData(int aLeft, int aTop);

  // Entries, in window coordinates.
  int entryCount() const { return static_cast<int>(entries_.size()); }
  QRect entryRect(int i) const;
  bool entryVisible(int i) const { return entries_[static_cast<std::size_t>(i)].visible; }
  bool entryHot(int i) const { return entries_[static_cast<std::size_t>(i)].hot; }
  Node* entryNode(int i) const { return entries_[static_cast<std::size_t>(i)].node; }
  int entryKind(int i) const { return entries_[static_cast<std::size_t>(i)].kind; }
  QString entryText(int i) const { return entries_[static_cast<std::size_t>(i)].text; }
  // The entry at a window point, or -1.
  int entryAt(QPoint local) const;
  int toolbarHeight() const { return toolbarHeight_; }
  QRect toolButtonRect(int button) const;
  bool topArrowShown() const { return topArrowWidth_ > 0; }
  bool bottomArrowShown() const { return bottomArrowWidth_ > 0; }
  QRect topArrowRect() const;
  bool isScrolling() const { return scrollTimer_.isActive(); }
  int scrollInterval() const { return scrollTimer_.interval(); }
  bool hintTimerActive() const { return dirHintTimer_.isActive(); }
  int hintTimerInterval() const { return dirHintTimer_.interval(); }
  QRect bottomArrowRect() const;

  // The item notices to this window (the classic messages 0x0403 to 0x0406).
  void menuItemSelected(int index);
  void menuItemSelecting(int delayMs, int index);
  void reload();
  void closeSubMenu();

  // Behaviour of the entries (mouse, and the same from tests).
  void entryMouseEnter(int i);
  void entryMouseLeave(int i);
  void entryClick(int i);
  void entryRightClick(int i);
  void emptyAreaRightClick();
  // Runs a toolbar command.
  void toolCommand(int button);
  // The delayed sub-menu or hint (TimerDirHint), run at once.
  void fireHintTimer();
  // Scroll arrows: 1 top, 2 bottom; entering starts scrolling, leaving stops it.
  void scrollArrowEnter(int which);
  void scrollArrowLeave();
  void scrollTick();

  // Item drags: the pointer is over this window at `local`. Returns whether a drop is accepted.
  bool dragOver(QPoint local);
  void dragLeave();
  // Drops the dragged item at `local`; false when refused.
  bool dropAt(QPoint local);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  bool event(QEvent*) override;

 private:
  struct Entry {
    Node* node = nullptr;  // none for the placeholder
    int kind = kPlaceholderKind;
    QString text;
    QRect box;  // data-panel coordinates
    bool visible = true;
    bool hot = false;
    const ItemFont* font = nullptr;
    QImage thumb;
    bool thumbLoaded = false;
  };
  // Regions of the window under the pointer.
  enum Region { kNone = -1000, kToolbar = -1001, kTopArrow = -1002, kBottomArrow = -1003, kEmpty = -1004 };

  QPoint panelOrigin() const { return {1, 1 + toolbarHeight_}; }
  int regionAt(QPoint local) const;
  int toolButtonAt(QPoint local) const;
  void hoverTo(int region, QPoint local);
  void hideSubMenu();
  void freeSubMenu();
  void paintEntry(QPainter& p, Entry& e);
  bool isManageMenu() const;
  bool topMenuShowsManage() const;
  void updateEntry(int i);

  MenuSystem& sys_;
  MenuWindow* parent_;
  Node* node_ = nullptr;
  std::unique_ptr<MenuWindow> sub_;
  int selectedItem_ = -1;
  int leftWidth_ = 0;
  bool showSubMenuAtRight_ = true;
  bool openingAtCursor_ = false;
  int mouseInScrollBtn_ = 0;
  bool commandStyle_ = false;
  int toolbarHeight_ = kMenuToolbarHeight;
  int topArrowTop_ = 0, bottomArrowTop_ = 0;
  int topArrowWidth_ = 0, bottomArrowWidth_ = 0;
  std::vector<Entry> entries_;
  std::vector<EntryBox> boxes_;  // scratch for scrolling
  int hover_ = kNone;       // region under the pointer
  int hoverTool_ = -1;      // toolbar button under the pointer
  int pressedEntry_ = -1;
  int pressedTool_ = -1;
  int dragEntry_ = kNone;   // entry under a dragged item
  QTimer scrollTimer_;
  QTimer dirHintTimer_;
};

}  // namespace gd::menu
