// What the shell needs of the menu interface (the menu bar, its drop-down menus, the item
// context menu and the hover hint), and what the menus need of the shell. The real link is
// built on the menus library; when the program is built without it, a plain stand-in bar
// keeps the shell usable.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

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
};

// Creates the bar, the first drop-down menu window, the item context menu and the hover hint,
// in that order. They stay hidden until startup shows the bar.
std::unique_ptr<MenuLink> CreateMenuLink(AppContext& ctx, const ShellServices& services);

}  // namespace gd::app
