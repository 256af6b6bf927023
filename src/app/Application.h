// The desktop program: the checks before any window exists, the permanent windows, the startup
// sequence once the event loop runs, and the orderly end.
//
// There is no hidden main window on Linux. The permanent windows are the menu bar with its
// drop-down menu, item context menu and hover hint (created together by the menu link), then the
// progress window. Dialogs and message boxes are ordinary top-level windows.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/MenuLink.h"
#include "app/StartupSequence.h"

namespace gd {
class ProgressWindow;
}
namespace gd::platform {
class Desktop;
}

namespace gd::app {

struct AppContext;
class PasteLink;

// The download page offered when Default.db is missing (a build setting).
QString DownloadPageAddress();

// The English text of the missing-seed question: "Cannot find the file "<path>". The program
// can not run. Please redownload and reinstall."
QString MissingSeedText(const std::filesystem::path& defaultDbPath);

// Before any other window: when Default.db is missing, asks (caption "Glyphdock", warning icon,
// Yes/No) and on Yes opens the download page - only an http or https address is handed to the
// desktop. True when the seed file is missing and the program must end.
bool SeedFileMissing(const std::filesystem::path& defaultDbPath, platform::Desktop& desktop,
                     const std::function<int(const QString&, const QString&, unsigned)>& showMessageBox);

class Application final : public StartupHost {
 public:
  explicit Application(AppContext& ctx);
  ~Application() override;

  // Creates the permanent windows: the bar with its menus, context menu and hint, then the
  // progress window; all hidden.
  void createWindows();
  // Runs the startup sequence (once the event loop runs) and ends the event loop when the
  // sequence does not reach the menu bar.
  StartupOutcome startup(const DataFileAccess& access = {});
  // Exit: the pending delayed save runs, the settings are written, the event loop ends.
  void exitProgram();
  // What closing the program saves (saveState), once: the program counts as closed afterwards.
  void closeQuery();
  // Saves a pending edit and the settings without closing anything: the desktop session asks
  // for this before it ends (commitDataRequest), and a logout may still be cancelled then, so
  // the program must go on and save again when it really closes.
  void commitData();

  MenuLink* menus() { return menus_.get(); }
  ProgressWindow* progress() { return progress_.get(); }

  // StartupHost
  int showMessageBox(const QString& text, const QString& caption, unsigned flags) override;
  std::optional<std::u16string> login() override;
  void initToolBarMenu() override;
  void startMenuWatch() override;
  void showBar() override;
  void beep() override;
  void joinClipboardChain() override;
  void showTrayIcon() override;
  void weeklyUpdateCheck() override {}
  void installRightButtonHook() override;
  // Clipboard history, paste actions, right-button popup, tray icon and Exit.
  PasteLink* paste() { return paste_.get(); }

 private:
  // The pending delayed save (Data.db and Settings.ini), else Settings.ini alone. Nothing
  // before startup has read the data.
  void saveState();
  // Writes the data file now; a failure is shown with its reason.
  void writeDataFile();
  void writeSettings();
  void createPasteLink();

  AppContext& ctx_;
  std::unique_ptr<MenuLink> menus_;
  std::unique_ptr<ProgressWindow> progress_;
  std::unique_ptr<PasteLink> paste_;
  bool closed_ = false;
};

// The whole program: returns the process's exit status.
int RunGlyphdock(int argc, char** argv);

}  // namespace gd::app
