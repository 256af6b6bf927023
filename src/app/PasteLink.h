// Clipboard history, paste actions, the right-button popup, the tray icon and Exit, wired to the
// program's context and its menus. The application owns one PasteLink; its startup sequence
// calls joinClipboardChain, showTrayIcon and installRightButtonHook, and the menus' paste
// operations and Exit lead here.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/ExitSteps.h"
#include "app/TrayIcon.h"
#include "paste/ClipboardCapture.h"
#include "paste/PasteActions.h"

namespace gd::menu {
struct MenuHost;
}
namespace gd::platform {
class ClipboardMonitor;
class ClipboardWriter;
class KeyInjector;
class RightButtonGrab;
}  // namespace gd::platform

namespace gd::app {

struct AppContext;

// What the link needs of the menus and the shell.
struct PasteLinkHooks {
  std::function<void()> hideMenus{};                          // closes every menu window
  std::function<void()> restartSave{};                        // TimerSave: start anew
  std::function<bool()> savePending{};                        // TimerSave is on
  std::function<void()> saveNow{};                            // WriteDataFile now (stops TimerSave)
  std::function<void(std::u16string_view)> openAddress{};     // a website item's address
  std::function<void(Node* folder)> openMenuAtCursor{};       // OpenMenuAtCursor
  std::function<std::u16string()> defaultFontPrefix{};        // DefaultFontPrefix
  std::function<void(int position)> runManageAction{};        // the Manage commands
  std::function<void()> showBar{};                            // tray: bring the bar into view
  std::function<void()> compactImageFile{};                   // with the progress window
  std::function<void()> close{};                              // close query, end of the event loop
};

class PasteLink {
 public:
  // Pictures go through the program's one image store state, ctx.images.
  PasteLink(AppContext& ctx, PasteLinkHooks hooks);
  ~PasteLink();
  PasteLink(const PasteLink&) = delete;
  PasteLink& operator=(const PasteLink&) = delete;

  // Fills the menus' paste operations: item clicks, the context menu's paste commands and the
  // toolbar's Cut and Copy.
  void connectMenus(menu::MenuHost& host);

  // Startup steps.
  void joinClipboardChain();
  bool showTrayIcon();
  // InstallRightButtonHook (by RightMouseKey; again after the settings window's OK).
  void installRightButtonHook();
  void removeRightButtonHook();

  // ActionExitExecute.
  void exit();

  paste::ClipboardCapture& capture() { return capture_; }
  TrayIcon& tray() { return tray_; }

 private:
  void raiseModal();
  // Hands the grab's thread the current list of the program's windows.
  void publishOwnWindows();
  void rightButtonReleased();

  AppContext& ctx_;
  PasteLinkHooks hooks_;
  std::unique_ptr<platform::ClipboardMonitor> monitor_;
  std::unique_ptr<platform::ClipboardWriter> writer_;
  std::unique_ptr<platform::KeyInjector> keys_;
  std::unique_ptr<platform::RightButtonGrab> grab_;
  paste::CaptureHost captureHost_;
  paste::ClipboardCapture capture_;
  paste::PasteHost pasteHost_;
  TrayIcon tray_;
  bool grabProblemTold_ = false;
};

}  // namespace gd::app
