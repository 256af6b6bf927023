// A clipboard in memory for tests: other applications "copy" into it, the program writes to it,
// and every change is announced through the ClipboardMonitor callbacks the way the real
// monitor does (offer first, then the content read within the request's limits).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ClipboardAccess.h"

namespace gd::platform {

class FakeClipboard final : public ClipboardMonitor, public ClipboardWriter {
 public:
  struct Data {
    std::optional<std::u16string> text;
    std::optional<ClipboardPicture> picture;
    bool own = false;     // carries the program's marker
    bool secret = false;  // marked secret by a password manager
  };

  // ClipboardMonitor: the initial notice describes what is there now.
  void start() override;
  void stop() override { watching_ = false; }
  bool watching() const { return watching_; }

  // ClipboardWriter: the program's own content, always marked.
  bool setText(std::u16string_view text) override;
  bool setPicture(const ClipboardPicture& picture) override;

  // Another application puts `data` on the clipboard.
  void copy(Data data);
  void copyText(std::u16string text) { copy({std::move(text), std::nullopt}); }
  void copyPicture(ClipboardPicture picture) { copy({std::nullopt, std::move(picture)}); }

  // When false, change notices wait in a queue until deliver() (late notices).
  bool immediateNotices = true;
  void deliver();
  // Reads fail (the owner never answers).
  bool failReads = false;
  // Writes fail (the clipboard cannot be set).
  bool failWrites = false;

  const Data& current() const { return data_; }
  // Every request the monitor was asked to serve, oldest first.
  std::vector<ClipboardRequest> requests;
  // UTF-16 units and picture bytes actually handed over by reads.
  int64_t textUnitsRead = 0;
  int64_t pictureBytesRead = 0;
  int writes = 0;

 private:
  void changed();
  void announce(const Data& data, bool initial);

  Data data_;
  std::vector<Data> queue_;
  bool watching_ = false;
};

// A picture of w x h pixels, all of one colour (0xRRGGBBAA).
ClipboardPicture SolidPicture(int w, int h, uint32_t rgba);

}  // namespace gd::platform
