// Exit and the end of a session.
//
// ActionExitExecute (the Exit command of the Manage and tray menus):
//   1. the right-button grab is removed;
//   2. with AutoClearClipboard on, the Clipboards menu is emptied (and a save scheduled);
//   3. when image items were deleted, the image file is compacted;
//   4. a pending delayed save runs now;
//   5. the program closes: the close query saves a pending edit and the settings, and the
//      event loop ends.
// SIGTERM, SIGINT and SIGHUP go through the close query alone. The desktop session's request to
// save before it ends (which a cancelled logout may follow) saves without closing; the
// application connects both.
#pragma once

#include <functional>

namespace gd {
class ItemTree;
}

namespace gd::app {

struct ExitHost {
  ItemTree& tree;
  bool autoClearClipboard = false;
  bool& imagesDeleted;

  std::function<void()> removeRightButtonGrab{};
  // Turns the delayed save on (TimerSave).
  std::function<void()> scheduleSave{};
  // CompactImageFile with the progress window centred on the screen; clears ImagesDeleted.
  std::function<void()> compactImageFile{};
  // Whether the delayed save is pending, and its handler (WriteDataFile, which stops it).
  std::function<bool()> savePending{};
  std::function<void()> saveNow{};
  // Closes the program: the close query, then the end of the event loop.
  std::function<void()> close{};
};

void ActionExitExecute(ExitHost& host);

}  // namespace gd::app
