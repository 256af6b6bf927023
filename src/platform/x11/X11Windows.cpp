// Window flags of the non-activating windows and the Qt desktop services. The X11 part sets
// the dock window type on the bar and keeps the bar on top when the program runs on an X display.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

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

// Keeps one window on top, driven by the window manager: a connection of its own selects
// property changes on the root window, and only a change of _NET_CLIENT_LIST_STACKING (the
// managed windows, bottom to top) or _NET_ACTIVE_WINDOW leads to a look at the stacking order.
// No timer runs while the desktop is quiet; a single-shot timer exists only to space out the
// raises while another program keeps putting itself above the window.
class StackingWatch {
 public:
  static std::unique_ptr<StackingWatch> Open() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    return std::make_unique<StackingWatch>(d);
  }

  explicit StackingWatch(Display* d)
      : d_(d),
        root_(DefaultRootWindow(d)),
        stackingAtom_(XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False)),
        activeAtom_(XInternAtom(d, "_NET_ACTIVE_WINDOW", False)),
        notifier_(ConnectionNumber(d), QSocketNotifier::Read) {
    XSelectInput(d_, root_, PropertyChangeMask);
    XFlush(d_);
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { drain(); });
    // Xlib may read events into its queue while it waits for a reply; drain before blocking.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
      blockConn_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
        if (XEventsQueued(d_, QueuedAlready) > 0) drain();
      });
    retry_.setSingleShot(true);
    QObject::connect(&retry_, &QTimer::timeout, [this] { check(); });
    sinceRaise_.invalidate();
  }
  ~StackingWatch() {
    QObject::disconnect(blockConn_);
    notifier_.setEnabled(false);
    retry_.stop();
    XCloseDisplay(d_);
  }
  StackingWatch(const StackingWatch&) = delete;
  StackingWatch& operator=(const StackingWatch&) = delete;

  void setWindow(QWidget* window) {
    window_ = window;
    check();
  }

 private:
  // The shortest time between two raises.
  static constexpr qint64 kRaiseSpacingMs = 1000;

  void drain() {
    bool stackingChanged = false;
    while (XPending(d_) > 0) {
      XEvent ev;
      XNextEvent(d_, &ev);
      if (ev.type == PropertyNotify && ev.xproperty.window == root_ &&
          (ev.xproperty.atom == stackingAtom_ || ev.xproperty.atom == activeAtom_))
        stackingChanged = true;
    }
    if (stackingChanged) check();
  }

  // Whether the window is the topmost of the window manager's windows. A window the manager
  // does not list counts as not on top (raising it is harmless).
  bool onTop(Window id) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, root_, stackingAtom_, 0, 1L << 16, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) != Success)
      return false;
    bool top = false;
    if (data && type == XA_WINDOW && format == 32 && count > 0)
      top = reinterpret_cast<const unsigned long*>(data)[count - 1] == id;  // 32-bit items arrive as longs
    if (data) XFree(data);
    return top;
  }

  void check() {
    QWidget* w = window_.data();
    if (!w || !w->isVisible()) return;
    const uint64_t id = NativeWindowId(w);
    if (!id || onTop(static_cast<Window>(id))) return;
    if (sinceRaise_.isValid() && sinceRaise_.elapsed() < kRaiseSpacingMs) {
      if (!retry_.isActive()) retry_.start(static_cast<int>(kRaiseSpacingMs - sinceRaise_.elapsed()));
      return;
    }
    sinceRaise_.start();
    w->raise();
  }

  Display* d_;
  Window root_;
  Atom stackingAtom_;
  Atom activeAtom_;
  QSocketNotifier notifier_;
  QMetaObject::Connection blockConn_;
  QTimer retry_;
  QElapsedTimer sinceRaise_;
  QPointer<QWidget> window_;
};

class QtDesktop final : public Desktop {
 public:
  void beep() override { QApplication::beep(); }
  void keepOnTop(QWidget* window) override {
    if (window && window->isVisible()) window->raise();
  }
  void keepAbove(QWidget* window) override {
    if (!window) {
      stacking_.reset();
      return;
    }
    if (!stacking_) stacking_ = StackingWatch::Open();
    if (stacking_) stacking_->setWindow(window);
  }
  bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

 private:
  std::unique_ptr<StackingWatch> stacking_;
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
