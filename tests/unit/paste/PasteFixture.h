// A small live tree, the fake clipboard and a fake image store shared by the paste tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "paste/ClipboardCapture.h"
#include "platform/fake/FakeClipboard.h"
#include "store/FontPrefix.h"
#include "store/ItemTree.h"

namespace gd::test {

// All > {Manage > {Exit}, Clipboards, Texts}
struct PasteWorld {
  ItemTree tree;
  Node* clipboards = nullptr;
  Node* texts = nullptr;
  Node* captureTarget = nullptr;
  bool captureAllowed = true;
  bool imagesDeleted = false;
  bool modal = false;
  paste::CaptureSettings settings;
  int saveRestarts = 0;
  int immediateSaves = 0;
  int imagesAdded = 0;
  std::vector<std::u16string> deletedImages;
  std::u16string fontPrefix = EncodeFontPrefix(FontSpec{});
  platform::FakeClipboard clipboard;
  paste::CaptureHost host{tree, captureTarget, captureAllowed};

  PasteWorld() {
    Node* all = tree.addChild(nullptr, MakeNode(kind::Folder, u"All"));
    Node* manage = tree.addChild(all, MakeNode(kind::Folder, u"Manage"));
    tree.addChild(manage, MakeNode(kind::Command, u"Exit"));
    clipboards = tree.addChild(all, MakeNode(kind::Folder, u"Clipboards"));
    texts = tree.addChild(all, MakeNode(kind::Folder, u"Texts"));
    host.settings = [this] { return settings; };
    host.modalOpen = [this] { return modal; };
    host.defaultFontPrefix = [this] { return fontPrefix; };
    host.restartSave = [this] { ++saveRestarts; };
    host.saveNow = [this] { ++immediateSaves; };
    // Pictures: the payload holds the pixels; a picture larger than 40 x 40 has a "large
    // record" whose checksum is a hash of its pixels.
    host.addImageItem = [this](Node* folder, const platform::ClipboardPicture& p) -> Node* {
      auto n = MakeNode(kind::Image, u"FromClipboard-" + std::u16string(1, char16_t(u'a' + imagesAdded++)));
      n->streamPayload = p.rgba;
      n->streamPayload.push_back(static_cast<uint8_t>(p.width > 40 || p.height > 40));
      return tree.addChild(folder, std::move(n));
    };
    host.largeImageChecksum = [](const Node& n) -> std::optional<uint32_t> {
      if (n.streamPayload.empty() || n.streamPayload.back() == 0) return std::nullopt;
      uint32_t h = 2166136261u;
      for (uint8_t b : n.streamPayload) h = (h ^ b) * 16777619u;
      return h;
    };
    host.deleteItemTree = [this](Node* n) {
      deletedImages.push_back(n->text);
      imagesDeleted = true;
      tree.remove(n);
    };
  }

  // The names of a folder's children, in order.
  static std::vector<std::u16string> Names(const Node* folder) {
    std::vector<std::u16string> out;
    for (const auto& c : folder->children()) out.push_back(c->text);
    return out;
  }
  // The texts (without font prefix) of a folder's children, in order; pictures as "<picture>".
  static std::vector<std::u16string> Texts(const Node* folder) {
    std::vector<std::u16string> out;
    for (const auto& c : folder->children())
      out.push_back(c->kind() == kind::Image ? u"<picture>" : ItemText(c.get()));
    return out;
  }
  Node* addText(Node* folder, std::u16string text) {
    return tree.addChild(folder, MakeNode(kind::Text, text, fontPrefix + text));
  }
};

}  // namespace gd::test
