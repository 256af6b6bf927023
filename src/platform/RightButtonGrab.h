// The right-button popup: a right-click with the configured modifier anywhere outside the
// program opens a menu at the cursor. The click itself is swallowed, so the application under
// the cursor sees nothing of it and keeps the keyboard focus; clicks on the program's own
// windows and clicks without the modifier are left alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gd::platform {

// Modifier bits of pointer events (the core protocol's values).
namespace modbits {
inline constexpr uint16_t Shift = 1 << 0;
inline constexpr uint16_t Lock = 1 << 1;
inline constexpr uint16_t Control = 1 << 2;
}  // namespace modbits

// The modifier test Q of the setting RightMouseKey: 1 the right button alone, 2 with Ctrl,
// 3 with Shift (Alt is not considered; Ctrl+Shift never qualifies); anything else: never.
constexpr bool RightClickQualifies(int rightMouseKey, bool ctrl, bool shift) {
  switch (rightMouseKey) {
    case 1: return !ctrl && !shift;
    case 2: return ctrl && !shift;
    case 3: return shift && !ctrl;
    default: return false;
  }
}

// Every modifier combination that must be grabbed for `rightMouseKey`: its own modifier (none,
// Control or Shift) together with each combination of CapsLock and of the NumLock, ScrollLock
// and Alt bits of the current keyboard mapping (a bit of 0 means the key is not mapped).
// Empty for a key outside 1 to 3.
std::vector<uint16_t> RightButtonGrabMasks(int rightMouseKey, uint16_t numLockMask, uint16_t scrollLockMask,
                                           uint16_t altMask);

class RightButtonGrab {
 public:
  virtual ~RightButtonGrab() = default;

  // InstallRightButtonHook: grabs the right button for `rightMouseKey`, replacing an earlier
  // grab; with 0 (or any value outside 1 to 3) there is no grab at all.
  virtual void install(int rightMouseKey) = 0;
  // RemoveRightButtonHook.
  virtual void remove() = 0;
  virtual int installedKey() const = 0;

  // The program's own windows by native id, published by the GUI thread whenever they change.
  // (Windows of this process are also recognised by their process id where the display
  // records it, so dialogs need not be listed.)
  virtual void setOwnWindows(std::vector<uint64_t> ids) = 0;

  // Called on the GUI thread. A qualifying press outside the program was swallowed: close
  // open menus.
  std::function<void()> onPress;
  // Its release, still qualifying: open the popup menu at (x, y) - or, while a dialog of the
  // program is open, beep and bring that dialog forward.
  std::function<void(int x, int y)> onRelease;
  // A problem worth telling once (another program already grabs the same click).
  std::function<void(const std::string& what)> onProblem;
};

// The X11 grab: XGrabButton on the root window in synchronous pointer mode, served by a thread
// of its own that never waits for the GUI thread. Null-object (grabs nothing) without an X display.
std::unique_ptr<RightButtonGrab> CreateRightButtonGrab();

}  // namespace gd::platform
