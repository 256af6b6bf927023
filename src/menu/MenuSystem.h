// The menu interface of the program: the menu bar, the first drop-down menu window and its
// sub-menus, the item context menu and the hover hint, with the state they share (the item
// drag, the delayed save, the outside-click watch, texts, fonts and artwork).
//
// Wiring (the application does this once, after QApplication exists):
//   MenuHost host{tree, settings.menuBarLeft, settings.menuWidth, settings.autoHide, ...};
//   host.writeDataFile = ...; host.pasteItem = ...;   // whatever exists so far
//   MenuSystem menus(host);
//   // after the data file is read:
//   menus.initToolBarMenu(); menus.setMenuWatch(true); menus.showBar();
//   // editing code elsewhere: menus.restartSaveTimer(); every WriteDataFile: menus.stopSaveTimer();
//   // the right-button popup: menus.openMenuAtCursor(popupFolder);
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "menu/MenuHost.h"
#include "menu/MenuTexts.h"
#include "menu/Style.h"
#include "settings/LangKeys.h"

namespace gd::menu {

class MenuBar;
class MenuWindow;
class ItemContextMenu;
class HintWindow;

// A font of menu items with its colour, shared by every item that uses it.
struct ItemFont {
  ItemFont(const FontSpec& s, const QFont& f, const QColor& c) : font(f), color(c), fontSpec(s), metrics(f) {}
  QFont font;
  QColor color;
  FontSpec fontSpec;
  QFontMetrics metrics;
};

// The item drag shared by all menu windows.
struct DragState {
  bool itemPressed = false;   // a button went down on an item and has not come up yet
  bool dragging = false;      // an item drag is in progress
  QPoint pressPoint;          // screen point of the last press on an item
  Node* sourceNode = nullptr;
  Node* sourceTopMenu = nullptr;        // the node the first menu window showed when the drag began
  QPointer<MenuWindow> sourceWindow;
  QPointer<MenuWindow> overWindow;      // the menu window under the pointer
  int overLabel = -1;                   // the bar label under the pointer
  bool accepted = false;                // the last drag-over was accepted
};

class MenuSystem : public QObject {
 public:
  explicit MenuSystem(MenuHost& host);
  ~MenuSystem() override;

  MenuHost& host() { return host_; }
  MenuBar& bar() { return *bar_; }
  MenuWindow& menu() { return *menu_; }
  ItemContextMenu& contextMenu() { return *context_; }
  HintWindow& hint() { return *hint_; }
  const MenuTexts& texts() const { return texts_; }
  const Artwork& art() const { return art_; }

  // Rebuilds the bar's labels from the tree, applies the language and places the bar.
  void initToolBarMenu();
  // Looks up the shared texts and renames the built-in menus and Manage entries.
  void loadLanguage();
  // Shows the bar (startup, once the tree is loaded).
  void showBar();

  // The outside-click watch (TimerMenu).
  void setMenuWatch(bool on);
  bool menuWatch() const;
  // Hides the context menu, the hint and the whole menu chain; tucks an auto-hidden bar away.
  void outsidePress();

  // The delayed save (TimerSave): 5 s after the last restart the data file is written.
  void restartSaveTimer();
  void stopSaveTimer();
  bool savePending() const { return saveTimer_.isActive(); }
  // Writes the data file now (stopping a pending delayed save).
  void saveNow();

  // Opens `folder`'s menu at the pointer (the right-button popup).
  void openMenuAtCursor(Node* folder);
  // Hides the context menu, the hint and the first menu window with its sub-menus.
  void hideAll();
  bool anyMenuVisible() const;

  // Runs the Manage command at `position` among the Manage menu's entries.
  void runManageAction(int position);
  // Opens a web or e-mail address; refused addresses get a message.
  void openAddress(std::u16string_view address);

  // Live tree editing with the rename dialog.
  Node* newMenu();
  Node* newFolder(Node* folder);
  Node* renameItem(Node* item);
  // DeleteItemTree through the host (or the built-in fallback).
  void deleteItemTree(Node* item);

  // Tell the menus that the tree changed outside them (clipboard capture, organizer): open
  // windows are rebuilt, and those whose folder is gone close, so no window keeps a deleted
  // node. The application calls this from the tree's onChanged.
  void treeChanged();

  // Item drag across windows.
  DragState& drag() { return drag_; }
  void beginItemDrag(MenuWindow* source, Node* node);
  void dragMoveTo(QPoint global);
  void dropAt(QPoint global);
  void endDrag();

  // Environment.
  QPoint cursorPos() const;
  QRect screenRect() const;
  QSize screenSize() const { return screenRect().size(); }
  // A text of the language key table, through the host's lookup.
  QString lang(LangKey id) const;
  int showMessage(const QString& text, const QString& caption, unsigned flags);
  int runModal(QDialog& dialog);

  // Fonts.
  const QFont& windowFont() const { return windowFont_; }
  const ItemFont& defaultItemFont() const { return *defaultFont_; }
  const std::u16string& defaultFontPrefix() const { return defaultFontPrefix_; }
  // The font of an item: the default item font with the item's font prefix applied, at `points`.
  const ItemFont& itemFont(const Node* node, int points = 8);
  // The thumbnail of an image item (empty when it cannot be decoded).
  QImage thumbnail(const Node* node) const;
  // The medium rendition of an image item and the stored picture's size (empty when unavailable).
  QImage mediumImage(const Node* node, QSize* largeSize) const;

  // The chain of visible menu windows, first menu first.
  std::vector<MenuWindow*> visibleMenus() const;
  // Whether `node` is shown in a command-style menu (root, Manage, Manage's children).
  bool isCommandMenu(const Node* node) const;

 private:
  MenuHost& host_;
  MenuTexts texts_;
  Artwork art_;
  QFont windowFont_;
  std::unique_ptr<ItemFont> defaultFont_;
  std::u16string defaultFontPrefix_;
  std::unordered_map<std::u16string, std::unique_ptr<ItemFont>> fonts_;
  DragState drag_;
  int ownChange_ = 0;  // > 0 while the menus change the tree themselves
  QTimer saveTimer_;
  std::unique_ptr<MenuBar> bar_;
  std::unique_ptr<MenuWindow> menu_;
  std::unique_ptr<ItemContextMenu> context_;
  std::unique_ptr<HintWindow> hint_;
};

}  // namespace gd::menu
