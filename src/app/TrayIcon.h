// The notification-area icon: a left click brings the menu bar into view, a right click opens a
// menu that mirrors the Manage menu (its entries, order and language, rebuilt each time). While
// a dialog or message box of the program is open, a click beeps and brings that window forward
// instead. Desktops without a notification area get no icon, and nothing is said about it.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace gd {
class Node;
}

namespace gd::app {

// One entry of the tray menu: a Manage entry by its position among the Manage menu's children,
// or a separator.
struct TrayMenuEntry {
  std::u16string text;
  bool separator = false;
  int position = -1;

  bool operator==(const TrayMenuEntry&) const = default;
};

// The tray menu's entries from the Manage menu's children, in their order. Command entries keep
// their (translated) names; separators stay separators, but never two in a row, first or last.
std::vector<TrayMenuEntry> BuildTrayMenuEntries(const Node* manage);

// Fills `menu` with the entries; choosing one calls `run` with its position.
void FillTrayMenu(QMenu& menu, const std::vector<TrayMenuEntry>& entries, const std::function<void(int)>& run);

struct TrayHost {
  // The Manage menu (read each time the menu opens).
  std::function<const Node*()> manage;
  // Runs the Manage command at `position` (the same actions as the Manage menu).
  std::function<void(int position)> runManageAction;
  // Shows the menu bar (also when it is auto-hidden) and keeps it on top.
  std::function<void()> showBar;
  // True while a dialog or message box of the program is open.
  std::function<bool()> modalOpen;
  // Beeps and brings the open dialog or message box forward.
  std::function<void()> raiseModal;
};

class TrayIcon : public QObject {
 public:
  explicit TrayIcon(TrayHost host);
  ~TrayIcon() override;

  // Shows the icon with `toolTip` when the desktop has a notification area. False otherwise.
  bool show(const QIcon& icon, const QString& toolTip);
  void hide();
  bool visible() const;

  // What a click does (called by the icon; public for tests).
  void leftClick();
  void rightClick();
  // The menu last opened (null before the first right click).
  QMenu* menu() const { return menu_.get(); }

 private:
  TrayHost host_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<QMenu> menu_;
};

// A small icon of the program for the notification area, drawn at run time.
QIcon DefaultTrayIcon();

}  // namespace gd::app
