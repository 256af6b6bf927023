// The program's own top-level windows, by their native window ids. A press over one of them
// counts as a press inside the program (the outside-click watch asks this registry).
#pragma once

#include <cstdint>
#include <unordered_set>

class QWidget;

namespace gd::platform {

class OwnWindowRegistry {
 public:
  void add(uint64_t windowId) { ids_.insert(windowId); }
  void remove(uint64_t windowId) { ids_.erase(windowId); }
  bool contains(uint64_t windowId) const { return ids_.count(windowId) != 0; }
  bool empty() const { return ids_.empty(); }

 private:
  std::unordered_set<uint64_t> ids_;
};

// How a window of the program behaves towards the keyboard focus.
enum class WindowRole {
  // The menu bar: a tool window that stays on top and never accepts the focus.
  Bar,
  // Drop-down menus, the item context menu and the hover hint: unmanaged pop-ups.
  Popup,
};

// Sets the window flags and attributes of a window that never takes the keyboard focus,
// creates its native window and records its id in `registry` (removed again when the
// widget is destroyed). Call once, before the first show().
void MakeNonActivatingWindow(QWidget* widget, WindowRole role, OwnWindowRegistry& registry);

// The native id of a top-level widget (0 when it has no native window yet).
uint64_t NativeWindowId(const QWidget* widget);

}  // namespace gd::platform
