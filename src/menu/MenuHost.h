// What the menus need from the rest of the program. The application fills one MenuHost with
// references to its program-wide state and with the operations of the layers the menus call
// (paste, organizer, settings, image store, message boxes) and hands it to MenuSystem.
// Operations left empty do nothing, so pieces that do not exist yet simply stay inactive.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/MessageBoxFlags.h"
#include "store/ImageStoreState.h"
#include "store/ItemTree.h"

class QDialog;

namespace gd::platform {
class Desktop;
class OutsideClickWatch;
class OwnWindowRegistry;
}  // namespace gd::platform

namespace gd::menu {

// Flags and results of message boxes (those of the application's message boxes).
namespace mb = platform::mb;

// The four paste commands of the item context menu.
enum class PasteVariant { Paste, PasteWebsite, PasteThumbnail, PasteHintImage };

struct MenuHost {
  // ---- program-wide state -------------------------------------------------------------------
  ItemTree& tree;           // the live item tree
  int32_t& menuBarLeft;     // setting MenuBarLeft (-1: centred); corrected values are stored back
  int32_t& menuWidth;       // setting MenuWidth; clamped into 202..664 and stored back
  bool& autoHide;           // setting AutoHide
  bool& imagesDeleted;      // ImagesDeleted: image records wait for compaction
  Node*& captureTarget;     // CaptureTarget of the clipboard capture
  platform::Desktop& desktop;
  platform::OutsideClickWatch& outsideClicks;
  platform::OwnWindowRegistry& ownWindows;

  // ---- texts --------------------------------------------------------------------------------
  // Lang(key, English default). Empty: the English texts.
  std::function<std::u16string(std::u16string_view key, std::u16string_view english)> lang;

  // ---- files --------------------------------------------------------------------------------
  // WriteDataFile with the current password (which also writes the settings file). The menus
  // stop their pending delayed save before they call it.
  std::function<void()> writeDataFile;
  // WriteSettings (after the bar was dragged).
  std::function<void()> writeSettings;

  // ---- dialogs ------------------------------------------------------------------------------
  // ShowMessageBox(text, caption, flags) -> result; counts the open message boxes.
  std::function<int(const QString& text, const QString& caption, unsigned flags)> showMessageBox;
  // RunModalWindow(dialog) -> the dialog's result.
  std::function<int(QDialog& dialog)> runModal;

  // ---- paste layer --------------------------------------------------------------------------
  // The paste action of a clicked item (kinds 0, 2, 4, 11, 13, 15, 19). The menus are hidden first.
  std::function<void(Node* item)> pasteItem;
  // The paste commands of the item context menu.
  std::function<void(Node* item, PasteVariant variant)> pasteFromContextMenu;
  // Toolbar Cut ('X') and Copy ('C'): CaptureTarget = folder, then SendCtrlKey.
  std::function<void(Node* folder, char letter)> cutOrCopy;

  // ---- windows of other layers --------------------------------------------------------------
  std::function<void()> organize;  // ActionOrganize
  std::function<void()> options;   // ActionOptions
  std::function<void()> about;     // ActionAbout
  std::function<void()> exit;      // ActionExit
  // Editors for a new item in `folder`; the menus save the data file afterwards.
  std::function<void(Node* folder)> newText, newSymbols, newWebsite, newImages;
  std::function<void(Node* item)> viewItem;  // View (text, symbol, website: ShowView; image: ShowImageView)
  std::function<void(Node* item)> editItem;  // Edit (text, symbol, website editors)

  // ---- image store --------------------------------------------------------------------------
  // Where the pictures live and the current password. With it the menus use the image store
  // directly (medium previews, Save As of pictures, DeleteItemTree); the functions below, when
  // set, take precedence.
  ImageStoreState* imageStore = nullptr;
  // The thumbnail of an image item (at most 40 x 40); empty when it cannot be decoded. Empty
  // function: LoadThumbnail of the image store.
  std::function<QImage(const Node* item)> loadThumbnail;
  // The medium rendition (at most 256 x 256) and the stored picture's size.
  std::function<QImage(const Node* item, QSize* largeSize)> loadMediumImage;
  // SaveLargeImageToFile(item, path).
  std::function<bool(const Node* item, const QString& path)> saveLargeImageToFile;
  // DeleteItemTree(item, ImagesDeleted). Empty: the image store's DeleteItemTree with
  // imageStore, or without one the node is removed and imagesDeleted set for image items.
  std::function<void(Node* item)> deleteItemTree;

  // ---- addresses of the Manage menu ---------------------------------------------------------
  std::u16string helpAddress = u"https://glyphdock.org/help";
  std::u16string homePageAddress = u"https://glyphdock.org";
  std::u16string supportAddress = u"support@glyphdock.org";

  // ---- environment (tests replace these) ----------------------------------------------------
  // The pointer position in screen coordinates. Empty: QCursor::pos().
  std::function<QPoint()> cursorPos;
  // The primary screen's geometry. Empty: QGuiApplication::primaryScreen()->geometry().
  std::function<QRect()> screenRect;
};

}  // namespace gd::menu
