// What choosing an item does: texts, symbols and pictures go onto the clipboard and are pasted
// into the application that has the focus with Ctrl+V; websites open in the browser; the Cut
// and Copy entries make that application cut or copy its selection into a chosen folder.
// The menus never take the focus, so the application still has it when the keystroke comes.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/ClipboardAccess.h"
#include "platform/KeyInjector.h"
#include "store/ItemTree.h"

namespace gd::paste {

struct PasteHost {
  ItemTree& tree;
  Node*& captureTarget;   // CaptureTarget
  bool& captureAllowed;   // CaptureAllowed
  platform::ClipboardWriter& clipboard;
  platform::KeyInjector& keys;

  // Hides every menu window of the program (done before any keystroke).
  std::function<void()> hideMenus{};
  // Turns the delayed save on; a save already scheduled keeps its time.
  std::function<void()> saveSoon{};
  // Opens a website item's address (the safe-address rule; refusals are told to the user).
  std::function<void(std::u16string_view address)> openAddress{};
  // LoadLargeImage: the picture of an image item; nothing when it cannot be decoded.
  std::function<std::optional<platform::ClipboardPicture>(const Node& item)> loadLargeImage{};
  // LoadThumbnail and LoadMediumImage, for the item context menu.
  std::function<std::optional<platform::ClipboardPicture>(const Node& item)> loadThumbnail{};
  std::function<std::optional<platform::ClipboardPicture>(const Node& item)> loadMediumImage{};
};

// The paste action of a clicked item, by its kind. Returns false when something the user would
// miss did not happen (the clipboard could not be set, no keystroke could be injected).
bool PasteItem(PasteHost& host, Node* item);

// The Cut ('X') and Copy ('C') entries and toolbar buttons: the next clipboard change goes into
// `folder`, then the focused application is told to cut or copy.
bool CutOrCopy(PasteHost& host, Node* folder, char letter);

// The paste commands of the item context menu. Unlike a click, they never reorder Clipboards.
enum class ContextPaste {
  Paste,      // texts and symbols without font, website addresses, pictures (large rendition)
  Website,    // the address of a website item as text
  Thumbnail,  // the picture's thumbnail
  HintImage,  // the picture's medium rendition
};
bool PasteFromContextMenu(PasteHost& host, Node* item, ContextPaste what);

// Text and symbol paste on its own (also used by the item context menu): the text onto the
// clipboard, Ctrl+V.
bool PasteText(PasteHost& host, std::u16string_view text);
// Picture paste on its own: the picture (when there is one) onto the clipboard, Ctrl+V.
bool PastePicture(PasteHost& host, const std::optional<platform::ClipboardPicture>& picture);

}  // namespace gd::paste
