#include "app/StartupSequence.h"

#include <ctime>
#include <exception>
#include <system_error>

#include "app/AppContext.h"
#include "app/ModalWindows.h"
#include "app/Settings.h"
#include "app/Storage.h"
#include "store/Cipher.h"
#include "store/FileCopy.h"
#include "store/FileIo.h"
#include "store/ImageRewrite.h"
#include "store/Text.h"

namespace gd::app {

namespace fs = std::filesystem;

namespace {

// Steps 4 to 6: the Languages folder, the language file, the texts of the sequence.
void LoadLanguage(AppContext& ctx) {
  ctx.language.list().clear();
  std::error_code ec;
  fs::create_directories(ctx.paths.languagesFolder, ec);  // a read-only program folder is fine
  try {
    ctx.language.LoadLanguageFile(ctx.paths.languagesFolder, ctx.settings.currentLanguage);
  } catch (const std::exception&) {
    // An unreadable language file leaves the built-in English texts in effect.
  }
  LoadMainTexts(ctx);
}

// Step 10, with every failure - a digest that does not match, an input/output error, a cipher
// error - reported as a failed read.
bool ReadData(AppContext& ctx, const DataFileAccess& access) {
  ctx.popupFolder = nullptr;
  ctx.captureTarget = nullptr;
  try {
    ReadDataOptions options;
    options.popupFolderIndex = ctx.settings.popupFolderIndex;
    options.popupFolder = &ctx.popupFolder;
    return access.read(ctx.tree, ctx.paths.dataPath, ctx.images.password, options, nullptr);
  } catch (const std::exception&) {
    return false;
  }
}

// A rewrite of Images.db that was interrupted between writing Data.db and replacing the image
// file leaves the records the tree now refers to in Images.$$$: bring them back (or drop a
// stale temporary file). A failure leaves the image file as it is.
void RecoverImageFile(AppContext& ctx) {
  try {
    RecoverInterruptedRewrite(ctx.tree, ctx.images);
  } catch (const std::exception&) {
  }
}

// Step 11.8: the developer switch writes the English language template.
void RunDeveloperSwitch(AppContext& ctx, StartupHost& host) {
  if (!IsTemplateSwitch(ctx.firstArgument)) return;
  try {
    WriteEnglishTemplate(ctx.paths.languagesFolder);
    host.beep();
  } catch (const std::exception& e) {
    host.showMessageBox(QString::fromStdString(e.what()), kProductName, mb::IconError);
  }
}

QString WithReason(const QString& text, const std::string& reason) {
  return reason.empty() ? text : text + QStringLiteral("\n\n") + QString::fromStdString(reason);
}

}  // namespace

bool IsTemplateSwitch(std::u16string_view argument) {
  return SameTextAZ(MD5HexText(argument), kTemplateSwitchDigest);
}

fs::path DamagedCopyPath(const fs::path& dataPath, std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = dataPath.filename().string() + ".damaged-" + stamp;
  fs::path candidate = dataPath.parent_path() / base;
  // Stops at the first free name, or when a name cannot even be looked at (the copy then fails
  // and says why).
  std::error_code ec;
  for (int n = 2; fs::symlink_status(candidate, ec).type() != fs::file_type::not_found && !ec; ++n)
    candidate = dataPath.parent_path() / (base + "-" + std::to_string(n));
  return candidate;
}

bool KeepDamagedCopy(const fs::path& dataPath, std::chrono::system_clock::time_point when, fs::path* kept,
                     std::string* error) {
  if (kept) kept->clear();
  std::error_code ec;
  if (fs::symlink_status(dataPath, ec).type() == fs::file_type::not_found) return true;  // nothing to keep
  const fs::path copy = DamagedCopyPath(dataPath, when);
  std::string copyError;
  try {
    CopyFileAtomically(dataPath, copy);
    if (kept) *kept = copy;
    return true;
  } catch (const std::exception& e) {
    copyError = e.what();
  }
  // The bytes could not be read (or there is no room for a copy): a second name for the same
  // file needs neither. Replacing Data.db renames a new file over it, so the link keeps the old one.
  fs::create_hard_link(dataPath, copy, ec);
  if (!ec) {
    if (kept) *kept = copy;
    return true;
  }
  if (error) *error = copyError + "\n" + copy.string() + ": " + ec.message();
  return false;
}

StartupOutcome RunStartupSequence(AppContext& ctx, StartupHost& host, const DataFileAccess& access) {
  for (;;) {
    // Storage folder and the paths of the three data files.
    ResolveStorageFolder(ctx.paths, *ctx.registry, ctx.documentsFolder);
    UseStorageFolderForImages(ctx);
    // Settings; without a file every setting keeps its value.
    ReadSettings(ctx.paths.settingsPath, ctx.settings);
    LoadLanguage(ctx);

    // First run: Data.db from the seed file, an empty Images.db.
    const FirstRunResult firstRun = CreateFirstRunFiles(ctx.paths);
    if (firstRun.dataFileFailed) {
      host.showMessageBox(WithReason(ctx.texts.cannotCreateDataFile, firstRun.error), ctx.texts.information,
                          mb::IconError);
      return StartupOutcome::DataFileFailed;
    }
    if (firstRun.imageFileFailed)
      host.showMessageBox(WithReason(ctx.texts.cannotCreateImageFile, firstRun.error), ctx.texts.information,
                          mb::IconError);

    // Login when the data is protected. A file that cannot even be opened goes straight to
    // the question below, like any other failed read.
    ctx.images.password.clear();
    bool opened = true;
    bool openWithoutPassword = false;
    try {
      openWithoutPassword = access.checkPassword(ctx.paths.dataPath, u"");
    } catch (const std::exception&) {
      opened = false;
    }
    if (opened && !openWithoutPassword) {
      std::optional<std::u16string> password = host.login();
      if (!password) return StartupOutcome::LoginCancelled;
      ctx.images.password = std::move(*password);
    }

    if (opened && ReadData(ctx, access)) {
      RecoverImageFile(ctx);
      host.initToolBarMenu();
      host.joinClipboardChain();
      host.startMenuWatch();
      host.showTrayIcon();
      host.showBar();
      ctx.running = true;
      host.weeklyUpdateCheck();
      host.installRightButtonHook();
      RunDeveloperSwitch(ctx, host);
      return StartupOutcome::Running;
    }

    // The data file cannot be read: offer the default data (No is the default answer).
    const int answer = host.showMessageBox(ctx.texts.errorReadingDataFile, ctx.texts.confirmDelete,
                                           mb::YesNo | mb::IconWarning | mb::DefButton2);
    if (answer != mb::IdYes) return StartupOutcome::ReadRefused;
    std::string reason;
    if (!access.keepDamagedCopy(ctx.paths.dataPath, &reason)) {
      host.showMessageBox(WithReason(ctx.texts.cannotCreateDataFile, reason), ctx.texts.information,
                          mb::IconError);
      return StartupOutcome::DamagedCopyFailed;
    }
    if (!ReplaceDataFileWithSeed(ctx.paths, &reason)) {
      host.showMessageBox(WithReason(ctx.texts.cannotCreateDataFile, reason), ctx.texts.information,
                          mb::IconError);
      return StartupOutcome::DataFileFailed;
    }
    // Start again on the fresh data file.
  }
}

}  // namespace gd::app
