// Small fixtures for the picture tests: temporary folders, pictures made on the spot, and a
// store state pointing into a temporary folder.
#pragma once

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/TempDir.h"
#include "store/FileIo.h"
#include "store/ImageCodec.h"
#include "store/ImageStore.h"
#include "store/ItemTree.h"

namespace gd::test {

// A picture with a diagonal gradient (and, if asked, an alpha ramp), so resizing has content.
inline PixelBuffer Gradient(int w, int h, bool alpha = false, int seed = 0) {
  PixelBuffer px(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = px.pixel(x, y);
      p[0] = static_cast<uint8_t>((x * 255) / std::max(1, w - 1));
      p[1] = static_cast<uint8_t>((y * 255) / std::max(1, h - 1));
      p[2] = static_cast<uint8_t>((x + y + seed * 37) & 0xFF);
      p[3] = alpha ? static_cast<uint8_t>(255 - (x * 200) / std::max(1, w - 1)) : 255;
    }
  return px;
}

inline Bytes Encoded(int w, int h, ImageFormat f, int seed = 0) {
  Picture p = Picture::FromPixels(Gradient(w, h, false, seed));
  p.setFormat(f);
  return p.encode();
}

inline void WriteBytes(const std::filesystem::path& p, ByteView b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& p) { return ReadWholeFile(p); }

// Writes a picture file and returns its path.
inline std::filesystem::path PictureFile(const TempDir& dir, const std::string& name, int w, int h, ImageFormat f,
                                         int seed = 0) {
  const auto path = dir / name;
  WriteBytes(path, Encoded(w, h, f, seed));
  return path;
}

// A PNG whose header claims the given size, with no real pixel data behind it.
inline Bytes PngHeaderOnly(uint32_t w, uint32_t h) {
  Bytes b{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto be32 = [&](uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto chunk = [&](const char* type, const Bytes& data) {
    be32(static_cast<uint32_t>(data.size()));
    const std::size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    be32(static_cast<uint32_t>(crc32(0, b.data() + start, static_cast<uInt>(b.size() - start))));
  };
  Bytes ihdr;
  for (uint32_t v : {w, h})
    for (int i = 3; i >= 0; --i) ihdr.push_back(static_cast<uint8_t>(v >> (8 * i)));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  chunk("IHDR", ihdr);
  // A little compressed data: enough for a reader to get past the header.
  Bytes zeros(64, 0), idat(128);
  uLongf n = idat.size();
  compress(idat.data(), &n, zeros.data(), zeros.size());
  idat.resize(n);
  chunk("IDAT", idat);
  chunk("IEND", {});
  return b;
}

struct StoreFixture {
  TempDir dir;
  ImageStoreState state;
  ItemTree tree;
  Node* folder = nullptr;
  StoreFixture() {
    state.imageFile = dir / "Images.db";
    state.dataFile = dir / "Data.db";
    Node* all = tree.addChild(nullptr, MakeNode(kind::Folder, u"All"));
    tree.addChild(all, MakeNode(kind::Folder, u"Manage"));
    tree.addChild(all, MakeNode(kind::Folder, u"Clipboards"));
    folder = tree.addChild(all, MakeNode(kind::Folder, u"Images"));
  }
  Node* add(const std::string& name, int w, int h, ImageFormat f = ImageFormat::Png, int maxSize = 0, int seed = 0) {
    return AddImageItemFromFile(tree, folder, PictureFile(dir, name, w, h, f, seed), maxSize, state);
  }
  uint64_t imageFileSize() const {
    std::error_code ec;
    const auto n = std::filesystem::file_size(state.imageFile, ec);
    return ec ? 0 : n;
  }
};

}  // namespace gd::test
