// Watches for mouse presses anywhere on the screen while the program's menus are open, so that
// a press outside the program's own windows closes them. Event driven: while inactive it
// receives nothing at all.
#pragma once

#include <functional>
#include <memory>

namespace gd::platform {

class OwnWindowRegistry;

class OutsideClickWatch {
 public:
  virtual ~OutsideClickWatch() = default;
  // Turns the watch on or off (the menu bar's TimerMenu).
  virtual void setActive(bool on) = 0;
  virtual bool active() const = 0;
  // Called on the GUI thread when the left or right button goes down while the pointer is not
  // over one of the program's own windows. Wheel buttons (4 to 7) never count.
  std::function<void()> onOutsidePress;
};

// X11 backend: XInput2 raw button presses on the root window, read through a socket notifier on
// a connection of its own. Returns a watch that never fires when no X display is in use
// (for example on the offscreen platform) or XInput 2.2 is missing.
std::unique_ptr<OutsideClickWatch> CreateOutsideClickWatch(const OwnWindowRegistry& ownWindows);

// True for the buttons that count as a press for the watch: left (1) and right (3).
constexpr bool IsWatchedButton(int button) { return button == 1 || button == 3; }

}  // namespace gd::platform
