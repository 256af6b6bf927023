// The language texts of the menus, looked up once per InitToolBarMenu (the bar's LoadLanguage).
#pragma once

#include <QString>

#include <array>

namespace gd::menu {

struct MenuTexts {
  // Toolbar hints: Cut, Copy, New Menu, New Folder, New Text/Emoji, New Symbols, New Website, New Images.
  std::array<QString, 8> toolHints;
  // The item context menu's eighteen captions (separators "-").
  std::array<QString, 18> contextCaptions;
  QString titleNewMenu, titleNewFolder, titleRename, labelName, labelEmpty;
  QString buttonOk, buttonCancel, buttonClose, buttonDefault;
  QString confirmDelete, information, nameExists;
  QString newVersion, latestVersion;
  QString deleteQuestion, saveFailed;
  QString addressRefused;
};

}  // namespace gd::menu
