#include "paste/StoreImages.h"

#include "store/ImageCodec.h"
#include "store/ImageStore.h"

namespace gd::paste {

std::optional<uint32_t> LargeImageChecksum(const Node& item) {
  if (item.kind() != kind::Image || item.streamPayload.size() < kImageHeaderSize) return std::nullopt;
  const ImageHeader h = ReadImageHeader(item);
  if (h.largePos < 0 || h.largeLen <= 0) return std::nullopt;
  return h.checksum;
}

std::optional<platform::ClipboardPicture> LoadLargePicture(const Node& item, const ImageStoreState& state) {
  try {
    auto picture = LoadLargeImage(item, state);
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

void UseImageStore(CaptureHost& host, ImageStoreState& state) {
  ItemTree& tree = host.tree;
  host.addImageItem = [&tree, &state](Node* folder, const platform::ClipboardPicture& picture) -> Node* {
    PixelBuffer px;
    px.width = picture.width;
    px.height = picture.height;
    px.rgba = picture.rgba;
    return AddImageItemFromPixels(tree, folder, px, 0, state);
  };
  host.largeImageChecksum = [](const Node& item) { return LargeImageChecksum(item); };
  host.deleteItemTree = [&tree, &state](Node* item) { DeleteItemTree(tree, item, state); };
}

namespace {

std::optional<platform::ClipboardPicture> ToClipboardPicture(const std::optional<Picture>& picture) {
  if (!picture || picture->empty()) return std::nullopt;
  PixelBuffer px = picture->pixels();
  platform::ClipboardPicture out;
  out.width = px.width;
  out.height = px.height;
  out.rgba = std::move(px.rgba);
  return out;
}

}  // namespace

void UseImageStore(PasteHost& host, const ImageStoreState& state) {
  host.loadLargeImage = [&state](const Node& item) { return LoadLargePicture(item, state); };
  host.loadMediumImage = [&state](const Node& item) -> std::optional<platform::ClipboardPicture> {
    try {
      return ToClipboardPicture(LoadMediumImage(item, state));
    } catch (...) {
      return std::nullopt;
    }
  };
  host.loadThumbnail = [](const Node& item) -> std::optional<platform::ClipboardPicture> {
    if (item.streamPayload.empty()) return std::nullopt;
    try {
      return ToClipboardPicture(LoadThumbnail(ByteView(item.streamPayload.data(), item.streamPayload.size())));
    } catch (...) {
      return std::nullopt;
    }
  };
}

}  // namespace gd::paste
