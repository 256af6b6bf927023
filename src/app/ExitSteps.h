// Exit and the end of a session.
//
// ActionExitExecute (the Exit command of the Manage and tray menus):
//   1. the right-button grab is removed;
//   2. with AutoClearClipboard on, the Clipboards menu is emptied (and a save scheduled);
//   3. when image items were deleted, the image file is compacted;
//   4. a pending delayed save runs now;
//   5. the program closes: the close query saves a pending edit and the settings, and the
//      event loop ends.
// The end of the desktop session (and SIGTERM/SIGINT) goes through the close query alone.
#pragma once

#include <functional>

class QGuiApplication;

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

// Runs `closeQuery` when the session manager asks the program to save its state at the end of
// the desktop session.
void RunCloseQueryAtSessionEnd(QGuiApplication& app, std::function<void()> closeQuery);

}  // namespace gd::app
