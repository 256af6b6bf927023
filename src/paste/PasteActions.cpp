#include "paste/PasteActions.h"

#include "store/FontPrefix.h"

namespace gd::paste {
namespace {

void HideMenus(PasteHost& host) {
  if (host.hideMenus) host.hideMenus();
}

}  // namespace

bool PasteText(PasteHost& host, std::u16string_view text) {
  // The change this causes is the program's own and must not come back as a history item.
  const bool wasAllowed = host.captureAllowed;
  host.captureAllowed = false;
  if (!host.clipboard.setText(text)) {
    // Nothing of ours reached the clipboard: the next change is someone else's.
    host.captureAllowed = wasAllowed;
    return false;
  }
  return host.keys.sendCtrlKey('V');
}

bool PastePicture(PasteHost& host, const std::optional<platform::ClipboardPicture>& picture) {
  bool ok = true;
  if (picture && !picture->empty()) {
    const bool wasAllowed = host.captureAllowed;
    host.captureAllowed = false;
    if (!host.clipboard.setPicture(*picture)) {
      host.captureAllowed = wasAllowed;
      ok = false;
    }
  }
  // Ctrl+V goes out even when there was no picture: the user asked for a paste.
  return host.keys.sendCtrlKey('V') && ok;
}

namespace {
std::optional<platform::ClipboardPicture> LoadPicture(
    const std::function<std::optional<platform::ClipboardPicture>(const Node&)>& load, const Node& item);
}  // namespace

bool PasteItem(PasteHost& host, Node* item) {
  if (!item) return false;
  HideMenus(host);
  switch (item->kind()) {
    case kind::Text:
    case kind::Symbol: {
      if (!PasteText(host, ItemText(item))) return false;
      Node* clipboards = host.tree.clipboardsNode();
      if (clipboards && item->parent() == clipboards && clipboards->firstChild() != item) {
        host.tree.moveBefore(item, clipboards->firstChild());
        if (host.saveSoon) host.saveSoon();
      }
      return true;
    }
    case kind::Image: {
      return PastePicture(host, LoadPicture(host.loadLargeImage, *item));
    }
    case kind::Website:
      if (host.openAddress) host.openAddress(item->textPayloadView());
      return true;
    case kind::CutEntry:
      return CutOrCopy(host, item->parent(), 'X');
    case kind::CopyEntry:
      return CutOrCopy(host, item->parent(), 'C');
    default:  // stream items and anything else: closing the menu is all
      return true;
  }
}

namespace {

std::optional<platform::ClipboardPicture> LoadPicture(
    const std::function<std::optional<platform::ClipboardPicture>(const Node&)>& load, const Node& item) {
  try {
    return load ? load(item) : std::nullopt;
  } catch (...) {
    return std::nullopt;  // a picture that cannot be loaded pastes nothing new
  }
}

}  // namespace

bool PasteFromContextMenu(PasteHost& host, Node* item, ContextPaste what) {
  if (!item) return false;
  HideMenus(host);
  const int32_t k = item->kind();
  switch (what) {
    case ContextPaste::Paste:
      if (k == kind::Text || k == kind::Symbol) return PasteText(host, ItemText(item));
      if (k == kind::Website) return PasteText(host, item->textPayloadView());
      if (k == kind::Image) return PastePicture(host, LoadPicture(host.loadLargeImage, *item));
      return true;
    case ContextPaste::Website:
      return k == kind::Website ? PasteText(host, item->textPayloadView()) : true;
    case ContextPaste::Thumbnail:
      return k == kind::Image ? PastePicture(host, LoadPicture(host.loadThumbnail, *item)) : true;
    case ContextPaste::HintImage:
      return k == kind::Image ? PastePicture(host, LoadPicture(host.loadMediumImage, *item)) : true;
  }
  return true;
}

bool CutOrCopy(PasteHost& host, Node* folder, char letter) {
  HideMenus(host);
  host.captureTarget = folder;
  return host.keys.sendCtrlKey(letter);
}

}  // namespace gd::paste
