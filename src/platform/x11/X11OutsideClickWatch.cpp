// Outside-click watch on X11: XInput2 raw button presses, selected on the root window of a
// connection of its own only while the watch is active. Raw events reach every client that
// selects them, whatever grabs other programs hold, and cost nothing while deselected.
#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include "platform/OutsideClickWatch.h"
#include "platform/OwnWindows.h"

namespace gd::platform {
namespace {

class NullWatch final : public OutsideClickWatch {
 public:
  void setActive(bool on) override { active_ = on; }
  bool active() const override { return active_; }

 private:
  bool active_ = false;
};

class X11OutsideClickWatch final : public OutsideClickWatch {
 public:
  X11OutsideClickWatch(Display* d, int xiOpcode, const OwnWindowRegistry& own)
      : d_(d), xiOpcode_(xiOpcode), own_(own), notifier_(ConnectionNumber(d), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { drain(); });
    // Xlib may read our events into its queue during another call; drain before blocking.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
      blockConn_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
        if (XEventsQueued(d_, QueuedAlready) > 0) drain();
      });
  }
  ~X11OutsideClickWatch() override {
    QObject::disconnect(blockConn_);
    notifier_.setEnabled(false);
    XCloseDisplay(d_);
  }

  void setActive(bool on) override {
    if (on == active_) return;
    active_ = on;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(d_, DefaultRootWindow(d_), &mask, 1);
    XFlush(d_);
    if (!on) drain();  // throw away what arrived before the deselection
  }
  bool active() const override { return active_; }

 private:
  void drain() {
    while (XPending(d_) > 0) {
      XEvent ev;
      XNextEvent(d_, &ev);
      if (ev.type != GenericEvent || ev.xcookie.extension != xiOpcode_) continue;
      if (!XGetEventData(d_, &ev.xcookie)) continue;
      int button = 0;
      if (ev.xcookie.evtype == XI_RawButtonPress)
        button = static_cast<const XIRawEvent*>(ev.xcookie.data)->detail;
      XFreeEventData(d_, &ev.xcookie);
      if (active_ && IsWatchedButton(button) && !pointerOverOwnWindow() && onOutsidePress) onOutsidePress();
    }
  }

  // Walks from the root down the windows under the pointer; any of them registered as ours
  // (the bar sits inside a window manager frame, the pop-ups directly on the root) counts.
  bool pointerOverOwnWindow() {
    Window w = DefaultRootWindow(d_);
    for (int depth = 0; depth < 16 && w != None; ++depth) {
      if (own_.contains(static_cast<uint64_t>(w))) return true;
      Window root = None, child = None;
      int rx, ry, wx, wy;
      unsigned int mask;
      if (!XQueryPointer(d_, w, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
      w = child;
    }
    return false;
  }

  Display* d_;
  int xiOpcode_;
  const OwnWindowRegistry& own_;
  QSocketNotifier notifier_;
  QMetaObject::Connection blockConn_;
  bool active_ = false;
};

}  // namespace

std::unique_ptr<OutsideClickWatch> CreateOutsideClickWatch(const OwnWindowRegistry& ownWindows) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::make_unique<NullWatch>();
  Display* d = XOpenDisplay(nullptr);
  if (!d) return std::make_unique<NullWatch>();
  int opcode = 0, event = 0, error = 0;
  int major = 2, minor = 2;
  if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(d, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
    XCloseDisplay(d);
    return std::make_unique<NullWatch>();
  }
  return std::make_unique<X11OutsideClickWatch>(d, opcode, ownWindows);
}

}  // namespace gd::platform
