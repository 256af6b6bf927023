/*
 * Derives parts of AppContext from others (image file paths from the storage locations, cached
 * texts from the language) and saves it, writing Data.db first and then Settings.ini.
 */
#include "app/AppContext.h"

#include <exception>

#include "settings/LangQt.h"
#include "store/DataFile.h"

namespace gd::app {

void UseStorageFolderForImages(AppContext& ctx) {
  ctx.images.imageFile = ctx.paths.imagesPath;
  ctx.images.dataFile = ctx.paths.dataPath;
}

void LoadMainTexts(AppContext& ctx) {
  const Language& lang = ctx.language;
  ctx.texts.cannotCreateDataFile = Tr(lang, LangKey::MainMsgCannotCreateDataFile);
  ctx.texts.cannotCreateImageFile = Tr(lang, LangKey::MainMsgCannotCreateImageFile);
  ctx.texts.errorReadingDataFile = Tr(lang, LangKey::MainMsgErrorReadingDataFile);
  ctx.texts.confirmDelete = Tr(lang, LangKey::PublicMsgConfirmDelete);
  ctx.texts.information = Tr(lang, LangKey::PublicMsgInformation);
}

int32_t PopupFolderAbsoluteIndex(const AppContext& ctx) {
  return ctx.popupFolder ? ctx.popupFolder->absoluteIndex() : -1;
}

bool SaveDataAndSettings(AppContext& ctx, std::string* error) {
  // Before the data file was read the tree is empty; writing it would wipe the user's data.
  if (!ctx.running) return true;
  bool ok = true;
  // A failed data write throws; it is caught so that Settings.ini is still written.
  try {
    WriteDataFile(ctx.tree, ctx.paths.dataPath, ctx.images.password);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    ok = false;
  }
  std::string settingsError;
  if (!SaveSettings(ctx, &settingsError)) {
    // Appends the settings reason after any data reason, separated by a newline only when both
    // exist.
    if (error) *error += (error->empty() ? "" : "\n") + settingsError;
    ok = false;
  }
  return ok;
}

bool SaveSettings(AppContext& ctx, std::string* error) {
  if (ctx.paths.settingsPath.empty()) return true;  // no storage folder yet: nothing to keep
  return WriteSettings(ctx.paths.settingsPath, ctx.settings, PopupFolderAbsoluteIndex(ctx), error);
}

}  // namespace gd::app
