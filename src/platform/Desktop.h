// What the program asks of the desktop besides windows: the default beep, keeping the menu bar
// above other always-on-top windows, and opening addresses in the user's browser or mail program.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class QWidget;
class QUrl;

namespace gd::platform {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // The default beep.
  virtual void beep() = 0;
  // Puts a window back above other always-on-top windows without activating it.
  virtual void keepOnTop(QWidget* window) = 0;
  // Keeps `window` (the menu bar) on top from now on, driven by the window manager's
  // announcements rather than a timer: whenever the stacking order or the active window changes
  // and the window is no longer the topmost, it is raised again (at most once a second while
  // another program keeps putting itself above it). Null ends this. Nothing runs while nothing
  // on the desktop changes.
  virtual void keepAbove(QWidget* window) = 0;
  // Hands an already checked address to the desktop (xdg-open). False when that failed.
  virtual bool openUrl(const QUrl& url) = 0;
};

// Desktop of a Qt program: QApplication::beep, QWidget::raise, QDesktopServices::openUrl.
std::unique_ptr<Desktop> CreateQtDesktop();

// The result of checking an address before it is opened.
struct AddressCheck {
  bool allowed = false;
  // The address to open: trimmed, with "http://" put in front of an address without a scheme.
  std::u16string url;
};

// Only web and e-mail addresses may be opened: http, https, ftp and mailto (letter case
// ignored). An address without a scheme is opened as http. Anything else (file:, a program
// path, javascript:, custom schemes) is refused, so no data file or import can make a click
// run a program.
AddressCheck CheckAddress(std::u16string_view address);

enum class OpenResult { Opened, Refused, Failed };

// Checks the address and, when it is allowed, opens it through the desktop.
OpenResult OpenAddress(Desktop& desktop, std::u16string_view address);

}  // namespace gd::platform
