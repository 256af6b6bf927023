#include "paste/ClipboardCapture.h"

#include <algorithm>

#include "paste/TextNaming.h"
#include "store/FontPrefix.h"

namespace gd::paste {

using platform::ClipboardContent;
using platform::ClipboardOffer;
using platform::ClipboardRequest;
using platform::ReadStatus;

void ClipboardCapture::attach(platform::ClipboardMonitor& monitor) {
  monitor.onOffer = [this](const ClipboardOffer& o) { return offer(o); };
  monitor.onContent = [this](const ClipboardOffer& o, const ClipboardContent& c) { content(o, c); };
}

bool ClipboardCapture::isLive(const Node* node) const {
  if (!node) return false;
  const auto& all = host_.tree.preorder();
  return std::find(all.begin(), all.end(), node) != all.end();
}

ClipboardRequest ClipboardCapture::offer(const ClipboardOffer& o) {
  pending_ = false;
  // The notice given on joining, and the change made by the program's own paste, are not
  // captured; they only re-arm the capture.
  if (first_ || !host_.captureAllowed || o.own) {
    host_.captureAllowed = true;
    first_ = false;
    return {};
  }
  // While a dialog or message box is open nothing is captured and the flags stay as they are.
  if (host_.modalOpen && host_.modalOpen()) return {};
  host_.captureAllowed = true;
  first_ = false;

  // A target whose folder is gone no longer counts.
  if (host_.captureTarget && !isLive(host_.captureTarget)) host_.captureTarget = nullptr;
  Node* target = host_.captureTarget;
  if (o.secret) {  // a password is never stored
    host_.captureTarget = nullptr;
    return {};
  }
  const CaptureSettings s = host_.settings ? host_.settings() : CaptureSettings{};
  ClipboardRequest r;
  r.text = o.hasText && (target || s.autoCaptureClipboardText);
  if (r.text && !target && s.prohibtCapturingText)
    r.maxTextUnits = std::max<int64_t>(0, int64_t{s.prohibtCapturingTextLength} * 1000);
  r.image = o.hasImage && (target || s.autoCaptureClipboardImage);
  if (r.image && !target && s.prohibtCapturingImage)
    r.maxImageBytes = std::max<int64_t>(0, int64_t{s.prohibtCapturingImageLength} * 1000);
  if (!r.any()) {
    host_.captureTarget = nullptr;
    return r;
  }
  pending_ = true;
  pendingTarget_ = target;
  return r;
}

void ClipboardCapture::content(const ClipboardOffer&, const ClipboardContent& c) {
  if (!pending_) return;
  pending_ = false;
  // The target counts only if it is still the one in force when the read was requested: a Cut
  // or Copy chosen meanwhile waits for its own change.
  Node* target = pendingTarget_;
  const bool toTarget = target && target == host_.captureTarget && isLive(target);
  const CaptureSettings s = host_.settings ? host_.settings() : CaptureSettings{};
  try {
    TreeBatch batch(host_.tree);
    Node* clipboards = host_.tree.clipboardsNode();
    if (c.textStatus == ReadStatus::Ok) {
      // The clipboard's text ends at its first zero character, as stored payloads do.
      std::u16string_view text(c.text);
      text = text.substr(0, text.find(u'\0'));
      if (toTarget) {
        if (target == clipboards)
          addCapturedText(target, text);
        else
          addTextToFolder(target, text);
      } else if (s.autoCaptureClipboardText && clipboards) {
        const int64_t limit = int64_t{s.prohibtCapturingTextLength} * 1000;
        if (!s.prohibtCapturingText || static_cast<int64_t>(text.size()) <= limit) addCapturedText(clipboards, text);
      }
    }
    if (c.imageStatus == ReadStatus::Ok) {
      if (toTarget) {
        addCapturedImage(target, c.image);
      } else if (s.autoCaptureClipboardImage && clipboards) {
        const int64_t limit = int64_t{s.prohibtCapturingImageLength} * 1000;
        if (!s.prohibtCapturingImage || limit >= c.imageBytes) addCapturedImage(clipboards, c.image);
      }
    }
    // A read that failed is an error: the target waits for the next change.
    const bool failed = c.textStatus == ReadStatus::Failed || c.imageStatus == ReadStatus::Failed;
    if (toTarget && !failed) host_.captureTarget = nullptr;
  } catch (...) {
    // Capturing never disturbs the user: whatever went wrong, nothing more is captured from
    // this change and the target stays for the next one.
  }
}

Node* ClipboardCapture::newTextNode(Node* folder, std::u16string_view text, bool first) {
  std::u16string payload = host_.defaultFontPrefix ? host_.defaultFontPrefix() : std::u16string();
  payload += text;
  auto node = MakeNode(kind::Text, {}, std::move(payload));
  Node* n = first && folder->firstChild() ? host_.tree.insertBefore(folder->firstChild(), std::move(node))
                                          : host_.tree.addChild(folder, std::move(node));
  // Named once it is in the folder: its own empty name takes part in the uniqueness test.
  n->text = MakeTextItemName(text, folder);
  return n;
}

void ClipboardCapture::trimClipboards(Node* clipboards) {
  const std::size_t max =
      static_cast<std::size_t>(std::max(0, host_.settings ? host_.settings().clipboardMaxCount : 20));
  while (clipboards->childCount() > max) host_.tree.remove(clipboards->child(max));
}

void ClipboardCapture::addCapturedText(Node* folder, std::u16string_view text) {
  if (!folder) return;
  TreeBatch batch(host_.tree);
  for (const auto& child : folder->children()) {
    if (child->kind() == kind::Text && PayloadText(child->textPayloadView()) == text) {
      if (child.get() != folder->firstChild()) host_.tree.moveBefore(child.get(), folder->firstChild());
      if (host_.restartSave) host_.restartSave();
      return;
    }
  }
  newTextNode(folder, text, true);
  if (folder == host_.tree.clipboardsNode()) trimClipboards(folder);
  if (host_.restartSave) host_.restartSave();
}

void ClipboardCapture::addTextToFolder(Node* folder, std::u16string_view text) {
  if (!folder) return;
  {
    TreeBatch batch(host_.tree);
    newTextNode(folder, text, false);
  }
  if (host_.saveNow) host_.saveNow();
}

void ClipboardCapture::addCapturedImage(Node* folder, const platform::ClipboardPicture& picture) {
  if (!folder || !host_.addImageItem) return;
  TreeBatch batch(host_.tree);
  Node* item = host_.addImageItem(folder, picture);
  if (!item) return;
  Node* clipboards = host_.tree.clipboardsNode();
  if (folder != clipboards) {
    if (host_.saveNow) host_.saveNow();
    return;
  }
  if (folder->childCount() > 1) {
    host_.tree.moveBefore(item, folder->firstChild());
    // An earlier copy of the same picture goes; pictures too small for a large record (and
    // everything that is not a picture) always stay.
    const auto sum = host_.largeImageChecksum ? host_.largeImageChecksum(*item) : std::nullopt;
    if (sum) {
      for (std::size_t i = folder->childCount() - 1; i >= 1; --i) {
        Node* c = folder->child(i);
        if (c->kind() != kind::Image) continue;
        const auto other = host_.largeImageChecksum(*c);
        if (other && *other == *sum) {
          if (host_.deleteItemTree)
            host_.deleteItemTree(c);
          else
            host_.tree.remove(c);
        }
      }
    }
    trimClipboards(folder);
  }
  if (host_.restartSave) host_.restartSave();
}

}  // namespace gd::paste
