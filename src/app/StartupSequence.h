// The one-shot startup sequence: from the resolved storage folder to the menu bar on screen.
//
//   storage folder -> Settings.ini -> language -> first-run files -> login (when the empty
//   password does not open Data.db) -> read Data.db (and finish an interrupted rewrite of
//   Images.db) -> menu bar, clipboard, tray, bar shown, update check, right-button hook ->
//   developer switch
//
// A Data.db that cannot be read - damaged, wrong password after all, an input/output error,
// a cipher error - leads to the question whether to start again from the default data. Yes
// keeps the unreadable file beside it as "Data.db.damaged-YYYYMMDD-HHMMSS", replaces Data.db by
// the seed file's data and runs the whole sequence again; No ends the program.
//
// The sequence talks to windows only through StartupHost, so it runs in tests with fakes.
#pragma once

#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/DataFile.h"

namespace gd::app {

struct AppContext;

// What the sequence needs from the windows and the later parts of the program.
class StartupHost {
 public:
  virtual ~StartupHost() = default;

  // ShowMessageBox(text, caption, flags) -> mb::IdYes, ...
  virtual int showMessageBox(const QString& text, const QString& caption, unsigned flags) = 0;
  // The login dialog for Data.db: the password it let through, or nothing when cancelled.
  virtual std::optional<std::u16string> login() = 0;
  // InitToolBarMenu: node references, labels, language, position of the bar.
  virtual void initToolBarMenu() = 0;
  // Turns on the watch for presses outside the program (TimerMenu).
  virtual void startMenuWatch() = 0;
  // Shows the menu bar.
  virtual void showBar() = 0;
  // The default beep.
  virtual void beep() = 0;

  // Steps that belong to later parts of the program; they do nothing until those arrive.
  virtual void joinClipboardChain() {}   // clipboard history
  virtual void showTrayIcon() {}         // tray icon with the product name as its hint
  virtual void weeklyUpdateCheck() {}    // update check
  virtual void installRightButtonHook() {}  // right-button popup, by the RightMouseKey setting
};

// The name under which an unreadable data file is kept: "<name>.damaged-YYYYMMDD-HHMMSS" in
// local time, with "-2", "-3", ... appended when that name is taken.
std::filesystem::path DamagedCopyPath(const std::filesystem::path& dataPath,
                                      std::chrono::system_clock::time_point when);

// Keeps the file at `dataPath` under DamagedCopyPath(): copies it, or, when its bytes cannot be
// read, links it under the new name. True when it was kept (`kept` then names the copy) or when
// there is no file to keep (`kept` empty); false, with the reason in `error`, when it exists but
// could not be kept - the caller must then not replace it.
bool KeepDamagedCopy(const std::filesystem::path& dataPath, std::chrono::system_clock::time_point when,
                     std::filesystem::path* kept = nullptr, std::string* error = nullptr);

// The file operations of the sequence on Data.db, replaceable in tests (for example by a read
// that throws an input/output error). The reads may throw; every exception counts as a failed read.
struct DataFileAccess {
  std::function<bool(const std::filesystem::path& path, std::u16string_view password)> checkPassword =
      [](const std::filesystem::path& path, std::u16string_view password) {
        return CheckDataFilePassword(path, password);
      };
  std::function<bool(ItemTree& tree, const std::filesystem::path& path, std::u16string_view password,
                     const ReadDataOptions& options, std::string* error)>
      read = [](ItemTree& tree, const std::filesystem::path& path, std::u16string_view password,
                const ReadDataOptions& options, std::string* error) {
        return ReadDataFile(tree, path, password, options, error);
      };
  // KeepDamagedCopy at the current time.
  std::function<bool(const std::filesystem::path& dataPath, std::string* error)> keepDamagedCopy =
      [](const std::filesystem::path& dataPath, std::string* error) {
        return KeepDamagedCopy(dataPath, std::chrono::system_clock::now(), nullptr, error);
      };
};

enum class StartupOutcome {
  Running,            // the bar is shown
  DataFileFailed,     // Data.db could not be made from the seed file
  LoginCancelled,     // the login dialog was cancelled
  ReadRefused,        // No to the question after an unreadable Data.db
  DamagedCopyFailed,  // the unreadable Data.db could not be kept, so it was not replaced
};

// The MD5 hex digest that the first command-line argument must have to write the English
// language template (the argument is "glyphdock-write-english-template").
inline constexpr std::u16string_view kTemplateSwitchDigest = u"C725BB62A0E98FD80D0AEF44DCDA531B";

// Runs the sequence on `ctx`. Every outcome but Running means that the program ends now.
StartupOutcome RunStartupSequence(AppContext& ctx, StartupHost& host, const DataFileAccess& access = {});

// Whether `argument` is the developer switch (its MD5 hex equals kTemplateSwitchDigest,
// letter case ignored).
bool IsTemplateSwitch(std::u16string_view argument);

}  // namespace gd::app
