#include "app/Application.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <system_error>

#include "app/AppContext.h"
#include "app/ModalWindows.h"
#include "app/PasteLink.h"
#include "app/SingleInstance.h"
#include "app/Storage.h"
#include "menu/MenuSystem.h"
#include "platform/Desktop.h"
#include "platform/FileUserRegistry.h"
#include "platform/OutsideClickWatch.h"
#include "settings/LangQt.h"
#include "settings/LoginDialog.h"
#include "settings/ProgressWindow.h"
#include "store/ImageRewrite.h"

#ifndef GLYPHDOCK_DOWNLOAD_PAGE
#define GLYPHDOCK_DOWNLOAD_PAGE "https://glyphdock.org/download"
#endif

namespace gd::app {

namespace fs = std::filesystem;

QString DownloadPageAddress() { return QStringLiteral(GLYPHDOCK_DOWNLOAD_PAGE); }

QString MissingSeedText(const fs::path& defaultDbPath) {
  return QStringLiteral("Cannot find the file \"") + QString::fromStdString(defaultDbPath.string()) +
         QStringLiteral("\". The program can not run. Please redownload and reinstall.");
}

bool SeedFileMissing(const fs::path& defaultDbPath, platform::Desktop& desktop,
                     const std::function<int(const QString&, const QString&, unsigned)>& showMessageBox) {
  std::error_code ec;
  if (fs::is_regular_file(defaultDbPath, ec)) return false;
  if (showMessageBox(MissingSeedText(defaultDbPath), kProductName, mb::IconWarning | mb::YesNo) == mb::IdYes) {
    const QUrl page(DownloadPageAddress());
    const QString scheme = page.scheme().toLower();
    if (page.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
      desktop.openUrl(page);
  }
  return true;
}

Application::Application(AppContext& ctx) : ctx_(ctx) {}

Application::~Application() {
  // The context outlives the windows; nothing may call into them once they are gone.
  ctx_.images.progress = nullptr;
  ctx_.language.SetLoadedHandler(nullptr);
}

void Application::createWindows() {
  ShellServices services;
  services.writeDataFile = [this] { writeDataFile(); };
  services.writeSettings = [this] { writeSettings(); };
  services.showMessageBox = [this](const QString& text, const QString& caption, unsigned flags) {
    return ShowMessageBox(ctx_, text, caption, flags);
  };
  services.runModal = [this](QDialog& dialog) { return RunModalWindow(ctx_, dialog); };
  // Exit runs every step of the Exit command; signals only close, the session's end only saves.
  services.exit = [this] {
    if (paste_)
      paste_->exit();
    else
      exitProgram();
  };
  menus_ = CreateMenuLink(ctx_, services);
  createPasteLink();

  progress_ = std::make_unique<ProgressWindow>(ctx_.language);
  ctx_.language.SetLoadedHandler([this] { progress_->loadLanguage(); });
  // The store's long operations on pictures show their progress in this window.
  ctx_.images.progress = progress_->callback();
}

void Application::createPasteLink() {
  PasteLinkHooks hooks;
  hooks.hideMenus = [this] { menus_->hideMenus(); };
  hooks.restartSave = [this] { menus_->restartSaveTimer(); };
  hooks.savePending = [this] { return menus_->savePending(); };
  hooks.saveNow = [this] {
    menus_->stopSaveTimer();
    writeDataFile();
  };
  hooks.showBar = [this] { menus_->showBar(); };
  // Exit's compaction shows the progress window centred on the screen (no other window of the
  // program is open then).
  hooks.compactImageFile = [this] {
    if (progress_) progress_->centreOver(nullptr);
    CompactImageFile(ctx_.tree, ctx_.images);
  };
  hooks.close = [this] {
    closeQuery();
    QCoreApplication::exit(0);
  };
  if (menu::MenuSystem* m = menus_->menuSystem()) {
    hooks.openAddress = [m](std::u16string_view address) { m->openAddress(address); };
    hooks.openMenuAtCursor = [m](Node* folder) { m->openMenuAtCursor(folder); };
    hooks.defaultFontPrefix = [m] { return m->defaultFontPrefix(); };
    hooks.runManageAction = [m](int position) { m->runManageAction(position); };
  }
  paste_ = std::make_unique<PasteLink>(ctx_, std::move(hooks));
  if (menu::MenuHost* host = menus_->menuHost()) paste_->connectMenus(*host);
}

void Application::joinClipboardChain() { paste_->joinClipboardChain(); }
void Application::showTrayIcon() { paste_->showTrayIcon(); }
void Application::installRightButtonHook() { paste_->installRightButtonHook(); }

StartupOutcome Application::startup(const DataFileAccess& access) {
  const StartupOutcome outcome = RunStartupSequence(ctx_, *this, access);
  if (outcome != StartupOutcome::Running) {
    const bool userChoice = outcome == StartupOutcome::LoginCancelled || outcome == StartupOutcome::ReadRefused;
    QCoreApplication::exit(userChoice ? 0 : 1);
  }
  return outcome;
}

void Application::saveState() {
  if (!ctx_.running) return;
  if (menus_ && menus_->savePending()) {
    menus_->stopSaveTimer();
    writeDataFile();  // also writes the settings
  } else {
    writeSettings();
  }
}

void Application::closeQuery() {
  if (closed_ || !ctx_.running) return;
  closed_ = true;
  saveState();
}

void Application::commitData() { saveState(); }

void Application::exitProgram() {
  if (menus_) menus_->hideMenus();
  closeQuery();
  QCoreApplication::exit(0);
}

int Application::showMessageBox(const QString& text, const QString& caption, unsigned flags) {
  return ShowMessageBox(ctx_, text, caption, flags);
}

std::optional<std::u16string> Application::login() {
  LoginDialog dialog(ctx_.language, ctx_.paths.dataPath,
                     [this](const QString& text, const QString& caption, unsigned flags) {
                       return ShowMessageBox(ctx_, text, caption, flags);
                     });
  if (RunModalWindow(ctx_, dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.password();
}

void Application::initToolBarMenu() {
  if (menus_) menus_->initToolBarMenu();
}

void Application::startMenuWatch() {
  if (menus_) menus_->startMenuWatch();
}

void Application::showBar() {
  if (menus_) menus_->showBar();
}

void Application::beep() { ctx_.desktop->beep(); }

void Application::writeDataFile() {
  std::string reason;
  if (SaveDataAndSettings(ctx_, &reason)) return;
  ShowMessageBox(ctx_, Tr(ctx_.language, LangKey::MainPopupMsgSaveFailed) + QStringLiteral("\n\n") +
                           QString::fromStdString(reason),
                 ctx_.texts.information, mb::IconError);
}

void Application::writeSettings() {
  std::string reason;
  if (SaveSettings(ctx_, &reason)) return;
  ShowMessageBox(ctx_, Tr(ctx_.language, LangKey::MainPopupMsgSaveFailed) + QStringLiteral("\n\n") +
                           QString::fromStdString(reason),
                 ctx_.texts.information, mb::IconError);
}

namespace {

// SIGTERM, SIGINT and SIGHUP (the end of the session, a kill, a closed terminal) end the program
// the orderly way, through the event loop: a pending edit and the settings are saved.
class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0) return;
    writeFd() = fds_[0];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
      char c;
      [[maybe_unused]] ssize_t n = ::read(fds_[1], &c, 1);
      if (onSignal_) onSignal_();
    });
    struct sigaction action {};
    action.sa_handler = [](int) {
      const char c = 1;
      [[maybe_unused]] ssize_t n = ::write(writeFd(), &c, 1);
    };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
  }
  ~TerminationSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
    notifier_.reset();
    writeFd() = -1;
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }

 private:
  // The one value a signal handler may reach: the write end of the pipe to the event loop.
  static int& writeFd() {
    static int fd = -1;
    return fd;
  }
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> onSignal_;
};

}  // namespace

int RunGlyphdock(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Glyphdock"));
  // Dialogs come and go while the bar lives on; only Exit ends the program.
  QApplication::setQuitOnLastWindowClosed(false);

  AppContext ctx;
  ctx.paths = MakeStorageLocations(ExecutableFolder());
  ctx.desktop = platform::CreateQtDesktop();

  // The seed file, then the single-instance rule, before any other window.
  if (SeedFileMissing(ctx.paths.defaultDbPath, *ctx.desktop,
                      [](const QString& text, const QString& caption, unsigned flags) {
                        return ShowMessageBox(text, caption, flags);
                      }))
    return 1;
  SingleInstanceLock lock(SingleInstanceLock::DefaultFile());
  if (AnotherInstanceRuns(lock, *ctx.desktop)) return 0;

  ctx.documentsFolder = DocumentsFolder();
  ctx.registry = std::make_unique<platform::FileUserRegistry>(platform::FileUserRegistry::DefaultFile());
  ctx.outsideClicks = platform::CreateOutsideClickWatch(ctx.ownWindows);
  const QStringList args = QCoreApplication::arguments();
  ctx.firstArgument = args.size() > 1 ? ToU16String(args[1]) : std::u16string();

  Application app(ctx);
  app.createWindows();
  // SIGTERM, SIGINT and SIGHUP end the program; the session manager's request to save before
  // the session ends only saves, since the user may still cancel the logout.
  TerminationSignals termination([&app] { app.exitProgram(); });
  QObject::connect(&qapp, &QGuiApplication::commitDataRequest, &qapp, [&app](QSessionManager&) { app.commitData(); });
  // The startup sequence runs as soon as the event loop has started.
  QTimer::singleShot(0, &qapp, [&app] { app.startup(); });
  const int status = QApplication::exec();
  app.closeQuery();  // the event loop may also have ended without Exit
  return status;
}

}  // namespace gd::app
