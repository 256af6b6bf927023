// The program-wide state of one run of Glyphdock. The application owns exactly one AppContext
// and passes it by reference to whatever needs it; nothing here is a hidden global.
#pragma once

#include <QString>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Settings.h"
#include "app/Storage.h"
#include "platform/Desktop.h"
#include "platform/OutsideClickWatch.h"
#include "platform/OwnWindows.h"
#include "platform/UserRegistry.h"
#include "settings/Language.h"
#include "store/ImageStoreState.h"
#include "store/ItemTree.h"

namespace gd::app {

// Texts of the startup sequence and the two shared message-box captions, looked up once the
// language file is loaded (and again after every language switch).
struct MainTexts {
  QString cannotCreateDataFile;   // "Cannot create data file."
  QString cannotCreateImageFile;  // "Cannot create image file."
  QString errorReadingDataFile;   // "Error occurred when reading the data file. Do you want to ..."
  QString confirmDelete;          // caption "Confirm Delete"
  QString information;            // caption "Information"
};

// The product name: the caption of the program's own questions and of the login dialog.
inline const QString kProductName = QStringLiteral("Glyphdock");

struct AppContext {
  // ---- files --------------------------------------------------------------------------------
  StorageLocations paths;          // program folder, seed file, storage folder, data files
  std::filesystem::path documentsFolder;  // default parent of the storage folder

  // ---- settings and language ----------------------------------------------------------------
  Settings settings;
  Language language;
  MainTexts texts;

  // ---- the item tree ------------------------------------------------------------------------
  ItemTree tree;                   // the live tree; root(), manageNode(), clipboardsNode()
  Node* popupFolder = nullptr;     // the folder the right-button popup opens
  Node* captureTarget = nullptr;   // the folder that receives the next capture after Cut/Copy

  // ---- pictures and the password -----------------------------------------------------------
  // The one image store state of the program, used by reference by the startup sequence (the
  // password the login let through), the menus (previews, Save As, Delete), the clipboard
  // history and paste actions, and Exit (compaction): Images.db and Data.db (pointed at the
  // storage folder by UseStorageFolderForImages), the current data password (empty for none),
  // ImagesDeleted (image records wait for compaction of Images.db) and the progress window.
  ImageStoreState images;

  // ---- session state ------------------------------------------------------------------------
  int messageBoxCount = 0;         // the program's message boxes open right now
  int modalWindowCount = 0;        // the program's modal dialogs open right now
  bool captureAllowed = true;      // false from the program's own paste to the next clipboard notice
  bool running = false;            // the startup sequence has finished and the bar is shown
  std::u16string firstArgument;    // the first command-line argument (the developer switch)

  // ---- the desktop --------------------------------------------------------------------------
  std::unique_ptr<platform::UserRegistry> registry;  // "DataDir" and "UpdateWeek"
  std::unique_ptr<platform::Desktop> desktop;        // beep, topmost, opening addresses
  platform::OwnWindowRegistry ownWindows;            // the program's own pop-up windows
  std::unique_ptr<platform::OutsideClickWatch> outsideClicks;

  // True while a dialog or message box of the program is open: clipboard capture and the
  // right-button popup hold back then.
  bool modalUiOpen() const { return messageBoxCount > 0 || modalWindowCount > 0; }
};

// Points ctx.images at the storage folder's Images.db and Data.db; called whenever the storage
// folder has been resolved or changed.
void UseStorageFolderForImages(AppContext& ctx);

// Fills `ctx.texts` from the current language.
void LoadMainTexts(AppContext& ctx);

// The absolute index of the popup folder, or -1 when there is none (for WriteSettings).
int32_t PopupFolderAbsoluteIndex(const AppContext& ctx);

// Writes Data.db with the current password, then Settings.ini; each file is replaced atomically.
// False, with the system's reason, when a file could not be written (the other is still tried).
// Does nothing before the startup sequence has read Data.db (ctx.running).
bool SaveDataAndSettings(AppContext& ctx, std::string* error = nullptr);
// Writes Settings.ini alone.
bool SaveSettings(AppContext& ctx, std::string* error = nullptr);

}  // namespace gd::app
