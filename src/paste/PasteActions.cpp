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
      std::optional<platform::ClipboardPicture> picture;
      try {
        if (host.loadLargeImage) picture = host.loadLargeImage(*item);
      } catch (...) {
        picture.reset();  // a damaged record pastes nothing new, but the keystroke still goes
      }
      return PastePicture(host, picture);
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

bool CutOrCopy(PasteHost& host, Node* folder, char letter) {
  HideMenus(host);
  host.captureTarget = folder;
  return host.keys.sendCtrlKey(letter);
}

}  // namespace gd::paste
