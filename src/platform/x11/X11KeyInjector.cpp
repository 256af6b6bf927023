// Ctrl+letter keystrokes through the XTest extension, on a connection of its own.
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

#include "platform/KeyInjector.h"

namespace gd::platform {
namespace {

// Some applications (browser address bars among them) miss a letter that is released at once.
constexpr unsigned long kLetterHoldMs = 40;

class NullKeyInjector final : public KeyInjector {
 public:
  bool sendCtrlKey(char) override { return false; }
};

// A round trip on the toolkit's own connection: once it returns, the display has carried out
// everything the program asked before, such as hiding its menu windows.
void SyncToolkitConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool KeyDown(const char (&keys)[32], KeyCode k) { return k != 0 && (keys[k / 8] & (1 << (k % 8))) != 0; }

class X11KeyInjector final : public KeyInjector {
 public:
  explicit X11KeyInjector(Display* d) : d_(d) {}
  ~X11KeyInjector() override { XCloseDisplay(d_); }

  bool sendCtrlKey(char letter) override {
    KeySym sym = NoSymbol;
    if (letter >= 'A' && letter <= 'Z') sym = XK_a + (letter - 'A');
    if (letter >= 'a' && letter <= 'z') sym = XK_a + (letter - 'a');
    const KeyCode key = sym == NoSymbol ? 0 : XKeysymToKeycode(d_, sym);
    const KeyCode ctrl = XKeysymToKeycode(d_, XK_Control_L);
    if (!key || !ctrl) return false;

    SyncToolkitConnection();

    char keys[32] = {};
    XQueryKeymap(d_, keys);
    // Modifier keys the user still holds, other than Control and the locks: let go of them so
    // that the application sees exactly Ctrl+letter, and press them again afterwards.
    std::vector<KeyCode> held;
    const KeyCode numLock = XKeysymToKeycode(d_, XK_Num_Lock);
    if (XModifierKeymap* map = XGetModifierMapping(d_)) {
      for (int mod = 0; mod < 8; ++mod) {
        if (mod == LockMapIndex || mod == ControlMapIndex) continue;
        for (int i = 0; i < map->max_keypermod; ++i) {
          const KeyCode k = map->modifiermap[mod * map->max_keypermod + i];
          if (k && k != numLock && KeyDown(keys, k)) held.push_back(k);
        }
      }
      XFreeModifiermap(map);
    }
    for (KeyCode k : held) XTestFakeKeyEvent(d_, k, False, CurrentTime);
    // Control_L already held by the user (after a Ctrl+right-click) stays as it is.
    const bool ctrlHeld = KeyDown(keys, ctrl);
    if (!ctrlHeld) XTestFakeKeyEvent(d_, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(d_, key, True, CurrentTime);
    // The server holds the release back by the delay given, so nothing here sleeps.
    XTestFakeKeyEvent(d_, key, False, kLetterHoldMs);
    if (!ctrlHeld) XTestFakeKeyEvent(d_, ctrl, False, CurrentTime);
    for (KeyCode k : held) XTestFakeKeyEvent(d_, k, True, CurrentTime);
    XFlush(d_);
    return true;
  }

 private:
  Display* d_;
};

}  // namespace

std::unique_ptr<KeyInjector> CreateKeyInjector() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::make_unique<NullKeyInjector>();
  Display* d = XOpenDisplay(nullptr);
  if (!d) return std::make_unique<NullKeyInjector>();
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
    XCloseDisplay(d);
    return std::make_unique<NullKeyInjector>();
  }
  return std::make_unique<X11KeyInjector>(d);
}

}  // namespace gd::platform
