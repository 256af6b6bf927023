/*
 * Turns image-store records into clipboard pixels and fills the picture callbacks of CaptureHost
 * and PasteHost with image-store calls. The lambdas capture the tree and `state` by reference, so
 * both must live as long as the hosts can call them.
 */
#include "paste/StoreImages.h"

#include "store/ImageCodec.h"
#include "store/ImageStore.h"

namespace gd::paste {
namespace {

// The picture `load` gives, as clipboard pixels; nothing when there is none, it is empty, or
// reading or decoding it fails.
template <class Load>
std::optional<platform::ClipboardPicture> ClipboardPictureFrom(Load load) {
  // Every exception from reading or decoding becomes nothing, so a broken record pastes nothing
  // new instead of escaping into the paste action.
  try {
    const std::optional<Picture> picture(load());
    if (!picture || picture->empty()) return std::nullopt;
    PixelBuffer px = picture->pixels();
    platform::ClipboardPicture out;
    out.width = px.width;
    out.height = px.height;
    out.rgba = std::move(px.rgba);
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<uint32_t> LargeImageChecksum(const Node& item) {
  // Without a full header there is nothing to read, so the size is checked before ReadImageHeader.
  if (item.kind() != kind::Image || item.streamPayload.size() < kImageHeaderSize) return std::nullopt;
  const ImageHeader h = ReadImageHeader(item);
  // No large record (negative position or zero length) means no checksum, so Clipboards never
  // treats such pictures as duplicates.
  if (h.largePos < 0 || h.largeLen <= 0) return std::nullopt;
  return h.checksum;
}

std::optional<platform::ClipboardPicture> LoadLargePicture(const Node& item, const ImageStoreState& state) {
  return ClipboardPictureFrom([&] { return LoadLargeImage(item, state); });
}

void UseImageStore(CaptureHost& host, ImageStoreState& state) {
  ItemTree& tree = host.tree;
  host.addImageItem = [&tree, &state](Node* folder, const platform::ClipboardPicture& picture) -> Node* {
    PixelBuffer px;
    px.width = picture.width;
    px.height = picture.height;
    // The picture arrives by const reference, so its pixels are copied.
    px.rgba = picture.rgba;
    return AddImageItemFromPixels(tree, folder, px, 0, state);
  };
  host.largeImageChecksum = [](const Node& item) { return LargeImageChecksum(item); };
  host.deleteItemTree = [&tree, &state](Node* item) { DeleteItemTree(tree, item, state); };
}

void UseImageStore(PasteHost& host, const ImageStoreState& state) {
  host.loadLargeImage = [&state](const Node& item) { return LoadLargePicture(item, state); };
  host.loadMediumImage = [&state](const Node& item) {
    return ClipboardPictureFrom([&] { return LoadMediumImage(item, state); });
  };
  host.loadThumbnail = [](const Node& item) -> std::optional<platform::ClipboardPicture> {
    // An empty payload gives nothing without calling LoadThumbnail.
    if (item.streamPayload.empty()) return std::nullopt;
    return ClipboardPictureFrom(
        [&] { return LoadThumbnail(ByteView(item.streamPayload.data(), item.streamPayload.size())); });
  };
}

}  // namespace gd::paste
