/*
 * Simulates the clipboard in memory for tests. Writes and copies replace the current data and,
 * while watching, are announced at once or queued until deliver(). announce asks onOffer what to
 * read and records the request. It then builds the content by applying failReads and the request's
 * limits, counting what was handed over.
 */
#include "platform/fake/FakeClipboard.h"

namespace gd::platform {

void FakeClipboard::start() {
  watching_ = true;
  // The initial notice goes out even when nothing was copied yet, with both has flags false.
  announce(data_, true);
}

bool FakeClipboard::setText(std::u16string_view text) {
  if (failWrites) return false;
  ++writes;
  // Program writes are always marked own and never secret; text replaces any picture, and a
  // picture replaces any text.
  data_ = Data{std::u16string(text), std::nullopt, true, false};
  changed();
  return true;
}

bool FakeClipboard::setPicture(const ClipboardPicture& picture) {
  if (failWrites) return false;
  ++writes;
  data_ = Data{std::nullopt, picture, true, false};
  changed();
  return true;
}

void FakeClipboard::copy(Data data) {
  data_ = std::move(data);
  changed();
}

void FakeClipboard::changed() {
  if (!watching_) return;
  if (immediateNotices) {
    announce(data_, false);
  } else {
    queue_.push_back(data_);
  }
}

void FakeClipboard::deliver() {
  // The queue is moved out first, so notices raised by callbacks during delivery wait for the next
  // deliver().
  auto queued = std::move(queue_);
  queue_.clear();
  for (const auto& d : queued) announce(d, false);
}

void FakeClipboard::announce(const Data& d, bool initial) {
  ClipboardOffer offer;
  offer.initial = initial;
  offer.hasText = d.text.has_value();
  offer.hasImage = d.picture.has_value();
  offer.own = d.own;
  offer.secret = d.secret;
  // Without onOffer nothing is recorded in requests.
  if (!onOffer) return;
  const ClipboardRequest req = onOffer(offer);
  requests.push_back(req);
  if (!req.any()) return;
  ClipboardContent c;
  if (req.text && d.text) {
    if (failReads) {
      c.textStatus = ReadStatus::Failed;
    } else if (req.maxTextUnits >= 0 && static_cast<int64_t>(d.text->size()) > req.maxTextUnits) {
      c.textStatus = ReadStatus::TooLarge;
    } else {
      c.textStatus = ReadStatus::Ok;
      c.text = *d.text;
      textUnitsRead += static_cast<int64_t>(d.text->size());
    }
  }
  if (req.image && d.picture) {
    // A 2x3 picture measures 54 + 4*6 = 78 bytes.
    const int64_t bytes = BmpFileSize(d.picture->width, d.picture->height);
    if (failReads) {
      c.imageStatus = ReadStatus::Failed;
    } else if (req.maxImageBytes >= 0 && bytes > req.maxImageBytes) {
      c.imageStatus = ReadStatus::TooLarge;
    } else {
      c.imageStatus = ReadStatus::Ok;
      c.image = *d.picture;
      c.imageBytes = bytes;
      pictureBytesRead += bytes;
    }
  }
  // Called even when nothing requested was offered; both statuses then stay NotRead.
  if (onContent) onContent(offer, c);
}

ClipboardPicture SolidPicture(int w, int h, uint32_t rgba) {
  ClipboardPicture p;
  p.width = w;
  p.height = h;
  p.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
    // Bytes go out red, green, blue, alpha, so 0xFF000080 gives 255, 0, 0, 128 for every pixel.
    p.rgba[i] = static_cast<uint8_t>(rgba >> 24);
    p.rgba[i + 1] = static_cast<uint8_t>(rgba >> 16);
    p.rgba[i + 2] = static_cast<uint8_t>(rgba >> 8);
    p.rgba[i + 3] = static_cast<uint8_t>(rgba);
  }
  return p;
}

}  // namespace gd::platform
