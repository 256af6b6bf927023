// The program's own top-level windows, by their native window ids. A press over one of them
// counts as a press inside the program: the outside-click watch asks this registry, and the
// right-button grab, whose thread cannot ask it, gets a copy of the list whenever it changes.
// Used on the GUI thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

class QWidget;

namespace gd::platform {

class OwnWindowRegistry {
 public:
  void add(uint64_t windowId) {
    if (ids_.insert(windowId).second) changed();
  }
  void remove(uint64_t windowId) {
    if (ids_.erase(windowId) != 0) changed();
  }
  bool contains(uint64_t windowId) const { return ids_.count(windowId) != 0; }
  bool empty() const { return ids_.empty(); }
  // The registered ids, in ascending order.
  std::vector<uint64_t> ids() const {
    std::vector<uint64_t> out(ids_.begin(), ids_.end());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Called after every add or remove that changed the list (empty: nobody listens).
  void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

 private:
  void changed() {
    if (onChanged_) onChanged_();
  }
  std::unordered_set<uint64_t> ids_;
  std::function<void()> onChanged_;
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
