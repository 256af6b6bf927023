// The clipboard history: what another application puts on the clipboard becomes the newest
// item of the Clipboards menu, and after a menu's Cut or Copy the next change goes into that
// menu's folder instead (CaptureTarget).
//
// The rules live here and see the world only through CaptureHost and the platform's clipboard
// types, so they run in tests against a fake clipboard. A change is handled in two steps, as
// the monitor reports it: offer() decides from the offered formats whether and what to read
// (the gate: first notice, own paste, dialogs open; the limits), content() stores what was read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ClipboardAccess.h"
#include "store/ItemTree.h"

namespace gd::paste {

// The settings the capture reads (section General of the settings file).
struct CaptureSettings {
  int32_t clipboardMaxCount = 20;
  bool autoCaptureClipboardText = true;
  bool prohibtCapturingText = false;
  int32_t prohibtCapturingTextLength = 100;    // thousands of UTF-16 characters
  bool autoCaptureClipboardImage = false;
  bool prohibtCapturingImage = false;
  int32_t prohibtCapturingImageLength = 1000;  // thousands of bytes of the picture as a BMP file
};

struct CaptureHost {
  ItemTree& tree;
  Node*& captureTarget;   // CaptureTarget
  bool& captureAllowed;   // CaptureAllowed

  // The current settings.
  std::function<CaptureSettings()> settings{};
  // True while a dialog or message box of the program is open.
  std::function<bool()> modalOpen{};
  // DefaultFontPrefix, put in front of every captured text.
  std::function<std::u16string()> defaultFontPrefix{};

  // Restarts the delayed save (TimerSave: disabled, then enabled).
  std::function<void()> restartSave{};
  // Writes the data file now (captures into a folder other than Clipboards). May throw.
  std::function<void()> saveNow{};

  // ---- pictures (the image store) ----------------------------------------------------------
  // AddImageItem(folder, "FromClipboard", 0): appends an image item made from the picture as
  // the folder's last child; null (or an exception) when it cannot be stored.
  std::function<Node*(Node* folder, const platform::ClipboardPicture& picture)> addImageItem{};
  // The checksum of an image item's large-image record; nothing when it has none.
  std::function<std::optional<uint32_t>(const Node& item)> largeImageChecksum{};
  // DeleteItemTree(item, ImagesDeleted). Empty: the node is removed from the tree.
  std::function<void(Node* item)> deleteItemTree{};
};

class ClipboardCapture {
 public:
  explicit ClipboardCapture(CaptureHost& host) : host_(host) {}

  // Connects the monitor's callbacks to offer() and content().
  void attach(platform::ClipboardMonitor& monitor);

  // A change notice with the formats offered; returns what to read (nothing to read: the
  // notice is handled completely here).
  platform::ClipboardRequest offer(const platform::ClipboardOffer& offer);
  // The content read for the last request.
  void content(const platform::ClipboardOffer& offer, const platform::ClipboardContent& content);

  // FirstClipboardMsg: no notice has been handled yet.
  bool firstNotice() const { return first_; }

  // The operations behind a change, usable on their own.
  // AddCapturedText: an equal text item of the folder moves to the top; otherwise a new item
  // goes first, and Clipboards is trimmed to ClipboardMaxCount.
  void addCapturedText(Node* folder, std::u16string_view text);
  // AddTextToFolder: appended as the last item, saved at once.
  void addTextToFolder(Node* folder, std::u16string_view text);
  // AddCapturedImage.
  void addCapturedImage(Node* folder, const platform::ClipboardPicture& picture);

 private:
  bool isLive(const Node* node) const;
  Node* newTextNode(Node* folder, std::u16string_view text, bool first);
  void trimClipboards(Node* clipboards);

  CaptureHost& host_;
  bool first_ = true;
  // The CaptureTarget in force when the pending read was requested.
  Node* pendingTarget_ = nullptr;
  bool pending_ = false;
};

}  // namespace gd::paste
