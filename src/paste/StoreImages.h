// The image store behind the clipboard history and the picture paste: clipboard pictures become
// image items (stored as 32-bit BMP, named "FromClipboard-hhnnsszzz"), and pasted image items
// give their large rendition back as pixels.
#pragma once

#include <optional>

#include "paste/ClipboardCapture.h"
#include "paste/PasteActions.h"
#include "store/ImageStoreState.h"

namespace gd::paste {

// The checksum of the item's large-image record; nothing for an item without one (pictures up
// to 40 x 40 keep only their thumbnail).
std::optional<uint32_t> LargeImageChecksum(const Node& item);

// LoadLargeImage as pixels; nothing when the record is missing or does not decode.
std::optional<platform::ClipboardPicture> LoadLargePicture(const Node& item, const ImageStoreState& state);

// Fills the picture operations of the hosts from the image store. `state` must outlive them.
void UseImageStore(CaptureHost& host, ImageStoreState& state);
void UseImageStore(PasteHost& host, const ImageStoreState& state);

}  // namespace gd::paste
