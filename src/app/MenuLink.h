// What the shell needs of the menu interface (the menu bar, its drop-down menus, the item
// context menu and the hover hint), and what the menus need of the shell. The shell sees the
// menus only through this interface; the link itself is built on the menus library.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace gd::menu {
class MenuSystem;
struct MenuHost;
}  // namespace gd::menu

namespace gd::app {

struct AppContext;

// Services of the shell that the menus call.
struct ShellServices {
  // WriteDataFile with the current password and WriteSettings; shows a message on failure.
  std::function<void()> writeDataFile;
  // WriteSettings alone (after the bar was dragged).
  std::function<void()> writeSettings;
  std::function<int(const QString& text, const QString& caption, unsigned flags)> showMessageBox;
  std::function<int(QDialog& dialog)> runModal;
  // The Exit command.
  std::function<void()> exit;
};

class MenuLink {
 public:
  virtual ~MenuLink() = default;
  // Node references, labels, language and position of the bar.
  virtual void initToolBarMenu() = 0;
  // The watch for presses outside the program's windows (TimerMenu).
  virtual void startMenuWatch() = 0;
  virtual void showBar() = 0;
  // The delayed save (TimerSave).
  virtual bool savePending() const = 0;
  virtual void restartSaveTimer() = 0;
  virtual void stopSaveTimer() = 0;
  // Closes every open menu, the context menu and the hint.
  virtual void hideMenus() = 0;
  // The bar window (null before it exists).
  virtual QWidget* barWindow() = 0;
  // The menus library itself, for the parts that plug into it (paste actions, clipboard
  // history, tray); null when there are none.
  virtual menu::MenuSystem* menuSystem() { return nullptr; }
  virtual menu::MenuHost* menuHost() { return nullptr; }
};

// Creates the bar, the first drop-down menu window, the item context menu and the hover hint,
// in that order. They stay hidden until startup shows the bar.
std::unique_ptr<MenuLink> CreateMenuLink(AppContext& ctx, const ShellServices& services);

}  // namespace gd::app
