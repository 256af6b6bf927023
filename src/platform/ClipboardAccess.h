// The system clipboard as the clipboard history and the paste actions see it.
//
// Reading is a two-step exchange driven by the clipboard's owner changes. For each change the
// monitor first learns which formats the new owner offers and asks `onOffer` what to read; only
// then does it fetch, within the size limits given, and hand the result to `onContent`. A read
// that takes too long, or whose owner changes the clipboard again meanwhile, is abandoned and
// reported as failed. Everything the program puts on the clipboard carries a private marker
// format, so its own content is recognised however late its change notice arrives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gd::platform {

// The private format that marks the program's own clipboard content.
inline constexpr char kOwnClipboardFormat[] = "application/x-glyphdock-own";
// Password managers put this format, with the value "secret", next to a password they copy.
inline constexpr char kPasswordManagerHint[] = "x-kde-passwordManagerHint";

// A picture as the clipboard carries it: 8-bit RGBA, straight alpha, rows top-down.
struct ClipboardPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // 4 * width * height bytes
  bool empty() const { return width <= 0 || height <= 0; }
};

// The size of the picture written as a 32-bit BMP file (file and info headers, then the
// pixels): the measure of the picture limit.
constexpr int64_t BmpFileSize(int64_t width, int64_t height) { return 54 + 4 * width * height; }

// What the clipboard offers after a change.
struct ClipboardOffer {
  bool initial = false;  // the notice given when watching starts, for what was there already
  bool hasText = false;
  bool hasImage = false;
  bool own = false;      // carries kOwnClipboardFormat
  bool secret = false;   // a password manager marked the content as secret
};

// What to read. A limit of -1 means no limit of the program's settings (a built-in ceiling
// still keeps absurd sizes out).
struct ClipboardRequest {
  bool text = false;
  int64_t maxTextUnits = -1;      // UTF-16 code units
  bool image = false;
  int64_t maxImageBytes = -1;     // BmpFileSize of the picture
  bool any() const { return text || image; }
};

enum class ReadStatus {
  NotRead,   // not requested, or not offered
  Ok,
  TooLarge,  // over the limit: not fetched (or dropped as soon as that was known)
  Failed,    // the owner did not answer in time, changed the clipboard again, or sent nonsense
};

struct ClipboardContent {
  ReadStatus textStatus = ReadStatus::NotRead;
  std::u16string text;
  ReadStatus imageStatus = ReadStatus::NotRead;
  ClipboardPicture image;
  // BmpFileSize of the picture read (0 when none).
  int64_t imageBytes = 0;
};

// Watches the clipboard. Callbacks run on the GUI thread.
class ClipboardMonitor {
 public:
  virtual ~ClipboardMonitor() = default;
  // Starts watching. The first notice (`initial`) describes what is on the clipboard now.
  virtual void start() = 0;
  virtual void stop() = 0;

  // Asked once per change, when the offered formats are known: what should be read.
  std::function<ClipboardRequest(const ClipboardOffer&)> onOffer;
  // The result of a request that asked for something.
  std::function<void(const ClipboardOffer&, const ClipboardContent&)> onContent;
};

// Puts the program's own content on the clipboard (always with the marker format).
class ClipboardWriter {
 public:
  virtual ~ClipboardWriter() = default;
  virtual bool setText(std::u16string_view text) = 0;
  // Offered as image/png and image/bmp (and the other picture formats the toolkit writes).
  virtual bool setPicture(const ClipboardPicture& picture) = 0;
};

// The X11 monitor: XFixes owner-change notices and selection transfers on a connection of its
// own, read through a socket notifier; no timer runs while nothing is being read. Null when
// the program does not run on an X display with the XFixes extension.
std::unique_ptr<ClipboardMonitor> CreateClipboardMonitor();
// The writer through the toolkit's clipboard (which serves requests while the program runs).
std::unique_ptr<ClipboardWriter> CreateClipboardWriter();

}  // namespace gd::platform
