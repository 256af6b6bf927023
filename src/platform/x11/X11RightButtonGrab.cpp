// The right-button popup on X11: a passive grab of button 3 on the root window, in synchronous
// pointer mode. A synchronous grab freezes the whole pointer until the grabbing client answers,
// so the grab lives on a connection of its own served by a thread of its own: it answers every
// press at once from what it knows itself (the published list of the program's windows, and
// the process id the toolkit records on each of its windows) and only posts the outcome to the
// GUI thread. A busy GUI thread can never freeze the user's mouse.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/RightButtonGrab.h"

namespace gd::platform {
namespace {

constexpr uint8_t kRightButton = 3;
constexpr uint8_t kBadAccess = 10;
constexpr uint32_t kNumLockSym = 0xff7f, kScrollLockSym = 0xff14;
constexpr uint32_t kAltSyms[] = {0xffe9, 0xffea, 0xffe7, 0xffe8};  // Alt_L, Alt_R, Meta_L, Meta_R

class NullGrab final : public RightButtonGrab {
 public:
  void install(int) override {}
  void remove() override {}
  int installedKey() const override { return 0; }
  void setOwnWindows(std::vector<uint64_t>) override {}
};

template <typename T>
struct Reply {
  T* p = nullptr;
  explicit Reply(T* r) : p(r) {}
  ~Reply() { std::free(p); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

class X11RightButtonGrab final : public RightButtonGrab {
 public:
  X11RightButtonGrab() {
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::thread([this] { run(); });
  }
  ~X11RightButtonGrab() override {
    {
      std::lock_guard lock(mu_);
      quit_ = true;
    }
    poke();
    if (thread_.joinable()) thread_.join();
    if (wake_ >= 0) close(wake_);
  }

  void install(int rightMouseKey) override {
    {
      std::lock_guard lock(mu_);
      wantedKey_ = (rightMouseKey >= 1 && rightMouseKey <= 3) ? rightMouseKey : 0;
    }
    poke();
  }
  void remove() override { install(0); }
  int installedKey() const override { return installedKey_.load(); }
  void setOwnWindows(std::vector<uint64_t> ids) override {
    std::sort(ids.begin(), ids.end());
    std::lock_guard lock(mu_);
    own_ = std::move(ids);
  }

 private:
  void poke() {
    if (wake_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
  }

  // Posts `f` to the GUI thread; it runs there unless this object is gone by then.
  template <typename F>
  void post(F&& f) {
    QMetaObject::invokeMethod(&gui_, std::forward<F>(f), Qt::QueuedConnection);
  }

  // ---- the grab thread ---------------------------------------------------------------------

  void run() {
    int screen = 0;
    c_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
      return;
    }
    const xcb_setup_t* setup = xcb_get_setup(c_);
    auto it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
    pidAtom_ = InternAtom(c_, "_NET_WM_PID");
    pid_ = static_cast<uint32_t>(getpid());

    bool mappingChanged = true;
    for (;;) {
      int wanted;
      {
        std::lock_guard lock(mu_);
        if (quit_) break;
        wanted = wantedKey_;
      }
      if (wanted != grabbedKey_ || (mappingChanged && grabbedKey_ != 0)) regrab(wanted);
      mappingChanged = false;
      xcb_flush(c_);

      pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {wake_, POLLIN, 0}};
      // Events may already sit in xcb's queue; look there before sleeping.
      xcb_generic_event_t* ev = xcb_poll_for_queued_event(c_);
      if (!ev) {
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents & POLLIN) {
          uint64_t v;
          [[maybe_unused]] ssize_t n = read(wake_, &v, sizeof v);
        }
        ev = xcb_poll_for_event(c_);
      }
      if (xcb_connection_has_error(c_)) break;
      for (; ev; ev = xcb_poll_for_event(c_)) {
        handle(ev, mappingChanged);
        std::free(ev);
      }
    }
    if (grabbedKey_ != 0) {
      xcb_ungrab_button(c_, kRightButton, root_, XCB_MOD_MASK_ANY);
      xcb_flush(c_);
    }
    installedKey_ = 0;
    xcb_disconnect(c_);
    c_ = nullptr;
  }

  void handle(xcb_generic_event_t* ev, bool& mappingChanged) {
    switch (ev->response_type & 0x7f) {
      case XCB_BUTTON_PRESS: {
        auto* e = reinterpret_cast<xcb_button_press_event_t*>(ev);
        if (e->detail != kRightButton) break;
        if (overOwnWindow(e->child)) {
          // The program's own windows get the click as if nothing had grabbed it.
          xcb_allow_events(c_, XCB_ALLOW_REPLAY_POINTER, e->time);
          xcb_flush(c_);
          break;
        }
        xcb_allow_events(c_, XCB_ALLOW_ASYNC_POINTER, e->time);
        xcb_flush(c_);
        swallowing_ = true;
        post([this] {
          if (onPress) onPress();
        });
        break;
      }
      case XCB_BUTTON_RELEASE: {
        auto* e = reinterpret_cast<xcb_button_release_event_t*>(ev);
        if (e->detail != kRightButton || !swallowing_) break;
        swallowing_ = false;
        const bool ctrl = e->state & XCB_MOD_MASK_CONTROL, shift = e->state & XCB_MOD_MASK_SHIFT;
        // A release whose modifiers no longer qualify (Ctrl let go first) opens nothing.
        if (!RightClickQualifies(grabbedKey_, ctrl, shift)) break;
        const int x = e->root_x, y = e->root_y;
        post([this, x, y] {
          if (onRelease) onRelease(x, y);
        });
        break;
      }
      case XCB_MAPPING_NOTIFY: {
        auto* e = reinterpret_cast<xcb_mapping_notify_event_t*>(ev);
        if (e->request == XCB_MAPPING_MODIFIER || e->request == XCB_MAPPING_KEYBOARD) mappingChanged = true;
        break;
      }
      default: break;
    }
  }

  // The modifier bits that NumLock, ScrollLock and Alt have in the live keyboard mapping.
  void lockBits(uint16_t& numLock, uint16_t& scrollLock, uint16_t& alt) {
    numLock = scrollLock = alt = 0;
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const uint8_t minKey = setup->min_keycode, maxKey = setup->max_keycode;
    Reply<xcb_get_modifier_mapping_reply_t> mods(
        xcb_get_modifier_mapping_reply(c_, xcb_get_modifier_mapping(c_), nullptr));
    Reply<xcb_get_keyboard_mapping_reply_t> keys(xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, minKey, static_cast<uint8_t>(maxKey - minKey + 1)), nullptr));
    if (!mods || !keys) return;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mods.p);
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keys.p);
    const int perKey = keys->keysyms_per_keycode;
    const int symCount = xcb_get_keyboard_mapping_keysyms_length(keys.p);
    for (int mod = 0; mod < 8; ++mod) {
      for (int i = 0; i < mods->keycodes_per_modifier; ++i) {
        const xcb_keycode_t k = codes[mod * mods->keycodes_per_modifier + i];
        if (k < minKey || k > maxKey) continue;
        for (int s = 0; s < perKey; ++s) {
          const int idx = (k - minKey) * perKey + s;
          if (idx >= symCount) break;
          const uint32_t sym = syms[idx];
          const uint16_t bit = static_cast<uint16_t>(1u << mod);
          if (sym == kNumLockSym) numLock = bit;
          if (sym == kScrollLockSym) scrollLock = bit;
          if (mod >= 3 && std::find(std::begin(kAltSyms), std::end(kAltSyms), sym) != std::end(kAltSyms)) alt = bit;
        }
      }
    }
  }

  void regrab(int key) {
    xcb_ungrab_button(c_, kRightButton, root_, XCB_MOD_MASK_ANY);  // only this client's grabs
    grabbedKey_ = key;
    installedKey_ = key;
    if (key == 0) return;
    uint16_t numLock, scrollLock, alt;
    lockBits(numLock, scrollLock, alt);
    std::vector<xcb_void_cookie_t> cookies;
    for (uint16_t mask : RightButtonGrabMasks(key, numLock, scrollLock, alt))
      cookies.push_back(xcb_grab_button_checked(c_, 0, root_, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                                                XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                                kRightButton, mask));
    bool taken = false;
    for (auto cookie : cookies) {
      if (xcb_generic_error_t* err = xcb_request_check(c_, cookie)) {
        taken = taken || err->error_code == kBadAccess;
        std::free(err);
      }
    }
    // Another program holding the same click keeps it; the other combinations still work.
    if (taken && !conflictReported_) {
      conflictReported_ = true;
      post([this] {
        if (onProblem) onProblem("another program already grabs this right-click combination");
      });
    }
  }

  bool ownWindow(xcb_window_t w) {
    {
      std::lock_guard lock(mu_);
      if (std::binary_search(own_.begin(), own_.end(), static_cast<uint64_t>(w))) return true;
    }
    if (pidAtom_ == XCB_ATOM_NONE) return false;
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.p) < 4) return false;
    uint32_t pid;
    std::memcpy(&pid, xcb_get_property_value(r.p), 4);
    return pid == pid_;
  }

  // Walks from the top-level window under the pointer down through window-manager frames.
  bool overOwnWindow(xcb_window_t top) {
    xcb_window_t w = top;
    for (int depth = 0; depth < 8 && w != XCB_NONE; ++depth) {
      if (ownWindow(w)) return true;
      Reply<xcb_query_pointer_reply_t> q(xcb_query_pointer_reply(c_, xcb_query_pointer(c_, w), nullptr));
      if (!q) return false;
      w = q->child;
    }
    return false;
  }

  QObject gui_;  // lives on the GUI thread; posted calls run in its context
  std::thread thread_;
  int wake_ = -1;
  std::mutex mu_;
  int wantedKey_ = 0;
  bool quit_ = false;
  std::vector<uint64_t> own_;  // sorted
  std::atomic<int> installedKey_{0};

  // Grab thread only.
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
  uint32_t pid_ = 0;
  int grabbedKey_ = 0;
  bool swallowing_ = false;
  bool conflictReported_ = false;
};

}  // namespace

std::unique_ptr<RightButtonGrab> CreateRightButtonGrab() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::make_unique<NullGrab>();
  return std::make_unique<X11RightButtonGrab>();
}

}  // namespace gd::platform
