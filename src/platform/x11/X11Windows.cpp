// Window flags of the non-activating windows and the Qt desktop services. The X11 part sets
// the dock window type on the bar when the program runs on an X display.
#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/Desktop.h"
#include "platform/OwnWindows.h"

namespace gd::platform {
namespace {

Display* QtDisplay() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// Marks the bar as a dock: window managers then keep it undecorated, on every desktop, out of
// the task list and above normal windows, and do not move it on screen. Must happen after the
// native window exists and before it is mapped.
void SetDockType(uint64_t id) {
  Display* d = QtDisplay();
  if (!d || !id) return;
  Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(d, static_cast<Window>(id), type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dock), 1);
  XFlush(d);
}

class QtDesktop final : public Desktop {
 public:
  void beep() override { QApplication::beep(); }
  void keepOnTop(QWidget* window) override {
    if (window && window->isVisible()) window->raise();
  }
  bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

}  // namespace

uint64_t NativeWindowId(const QWidget* widget) {
  if (!widget || !widget->windowHandle()) return 0;
  return static_cast<uint64_t>(widget->windowHandle()->winId());
}

void MakeNonActivatingWindow(QWidget* widget, WindowRole role, OwnWindowRegistry& registry) {
  if (role == WindowRole::Bar) {
    widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus);
  } else {
    widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  }
  widget->setAttribute(Qt::WA_ShowWithoutActivating);
  widget->setAttribute(Qt::WA_X11DoNotAcceptFocus);
  widget->setFocusPolicy(Qt::NoFocus);
  widget->winId();  // creates the native window
  const uint64_t id = NativeWindowId(widget);
  if (role == WindowRole::Bar) SetDockType(id);
  if (id) {
    registry.add(id);
    QObject::connect(widget, &QObject::destroyed, [&registry, id] { registry.remove(id); });
  }
}

std::unique_ptr<Desktop> CreateQtDesktop() { return std::make_unique<QtDesktop>(); }

}  // namespace gd::platform
