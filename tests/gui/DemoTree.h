// A small item tree like the default one, made in code, for the menu tests, the demo and the
// benchmark.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <string>

#include "store/FontPrefix.h"
#include "store/ItemTree.h"

namespace gd::testing {

// The payload of an image item: a 48-byte header without records, then a PNG thumbnail.
inline std::vector<uint8_t> ImagePayload(QColor color, int w = 40, int h = 30) {
  // The image is filled with the color, then a lighter ellipse inset by 20% on each side is drawn;
  // for the default 40 x 30 that is the rect (8, 6, 24, 18).
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(color);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(color.lighter(150));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(w * 0.2, h * 0.2, w * 0.6, h * 0.6));
  p.end();
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  // All 48 header bytes are 0xFF, and the PNG bytes follow straight after, so the thumbnail starts
  // at offset 48.
  std::vector<uint8_t> out(48, 0xFF);
  out.insert(out.end(), png.begin(), png.end());
  return out;
}

inline Node* AddText(ItemTree& t, Node* parent, std::u16string name, std::u16string text = {}) {
  // An empty text makes the pasted text equal the name; either way the stored text is the default
  // font prefix followed by that text.
  if (text.empty()) text = name;
  return t.addChild(parent, MakeNode(kind::Text, std::move(name), EncodeFontPrefix(FontSpec{}) + text));
}

inline Node* AddFolder(ItemTree& t, Node* parent, std::u16string name) {
  return t.addChild(parent, MakeNode(kind::Folder, std::move(name)));
}

// Root "All" with the seven built-in menus; Manage holds its ten entries.
inline void AddBuiltInMenus(ItemTree& t) {
  // A nullptr parent makes All the root; Manage becomes child 0 and the six folders below become
  // children 1 to 6 in this order, which MakeDemoTree relies on when it fetches them by index.
  Node* root = t.addChild(nullptr, MakeNode(kind::Folder, u"All"));
  Node* manage = AddFolder(t, root, u"Manage");
  const std::pair<int, const char16_t*> entries[] = {
      {kind::CommandFirst, u"New/Organize..."}, {kind::Command, u"Settings..."}, {kind::Separator, u"-"},
      {kind::Command, u"Help"},                 {kind::Command, u"About..."},    {kind::Separator, u"-"},
      {kind::Command, u"Home Page"},            {kind::Command, u"Email"},       {kind::Separator, u"-"},
      {kind::Command, u"Exit"}};
  // Only the first entry uses kind::CommandFirst; each separator is a node of its own with the
  // text -.
  for (auto [k, name] : entries) t.addChild(manage, MakeNode(k, name));
  for (const char16_t* name : {u"Clipboards", u"Emojis", u"Texts", u"Symbols", u"Websites", u"Images"})
    AddFolder(t, root, name);
}

inline ItemTree MakeDemoTree(int clipboardItems = 8) {
  ItemTree t;
  AddBuiltInMenus(t);
  Node* root = t.root();
  // Index 1 is Clipboards, because Manage is child 0.
  Node* clip = root->child(1);
  // Names use the digit i % 10, so past ten items names repeat; for example item 12 gets the same
  // name and text as item 2.
  for (int i = 0; i < clipboardItems; ++i)
    AddText(t, clip, u"Clipboard text number " + std::u16string(1, char16_t(u'0' + i % 10)) + u" copied earlier",
            u"Clipboard text number " + std::u16string(1, char16_t(u'0' + i % 10)) +
                u" with some more words so that the hint has something to wrap over several lines.");
  Node* emojis = root->child(2);
  for (const char16_t* e : {u"😀  Grinning", u"😂  Joy", u"😊  Smile", u"😍  Heart eyes", u"👍  Thumbs up", u"🎉  Party"})
    AddText(t, emojis, e, std::u16string(e).substr(0, 2));
  Node* texts = root->child(3);
  Node* greet = AddFolder(t, texts, u"Greetings");
  AddText(t, greet, u"Hello", u"Hello,\r\n\r\nthank you for your message.");
  AddText(t, greet, u"Kind regards", u"Kind regards,\r\nAlex");
  Node* formal = AddFolder(t, greet, u"Formal");
  AddText(t, formal, u"Dear Sir or Madam");
  AddText(t, formal, u"Yours faithfully");
  AddFolder(t, texts, u"Empty folder");
  t.addChild(texts, MakeNode(kind::Separator, u"-"));
  AddText(t, texts, u"Address", u"221B Baker Street\r\nLondon NW1 6XE");
  AddText(t, texts, u"A rather long text item name that will certainly not fit into the width of the menu");
  FontSpec bold;
  bold.name = u"DejaVu Serif";
  bold.bold = true;
  bold.color = 0x2020C0;
  // Only name, bold and color differ from a default FontSpec; the prefix goes in front of the text
  // as AddText does with the default.
  t.addChild(texts, MakeNode(kind::Text, u"Serif bold in red", EncodeFontPrefix(bold) + u"Serif bold in red"));
  Node* symbols = root->child(4);
  const std::u16string syms = u"©®™§¶†‡•…‰€£¥¢°±×÷≈≠≤≥∞√∑∏∫µΩαβγδπσ←↑→↓↔⇒⇔♠♣♥♦★☆✓✗";
  // The loop walks UTF-16 code units, and each character in syms fits in one, so each becomes one
  // Symbol node whose name and text are that character.
  for (char16_t c : syms) t.addChild(symbols, MakeNode(kind::Symbol, std::u16string(1, c), EncodeFontPrefix(FontSpec{}) + std::u16string(1, c)));
  Node* webs = root->child(5);
  for (auto [name, url] : {std::pair{u"Qt documentation", u"https://doc.qt.io"}, std::pair{u"Debian", u"https://www.debian.org"},
                           std::pair{u"Write to support", u"mailto:support@example.org"}})
    t.addChild(webs, MakeNode(kind::Website, name, url));
  Node* images = root->child(6);
  const QColor colors[] = {QColor(0xE5, 0x39, 0x35), QColor(0x43, 0xA0, 0x47), QColor(0x1E, 0x88, 0xE5),
                           QColor(0xFB, 0x8C, 0x00), QColor(0x8E, 0x24, 0xAA), QColor(0x00, 0x89, 0x7B),
                           QColor(0x6D, 0x4C, 0x41), QColor(0x54, 0x6E, 0x7A)};
  int i = 0;
  for (const QColor& c : colors) {
    // i++ runs in the name before the payload is made, so picture-1.png is built with i already 1
    // and gets 40 x 30, picture-2 gets 30 x 30 and picture-3 gets 40 x 40.
    auto n = MakeNode(kind::Image, u"picture-" + std::u16string(1, char16_t(u'1' + i++)) + u".png");
    n->streamPayload = ImagePayload(c, i % 2 ? 40 : 30, i % 3 ? 30 : 40);
    t.addChild(images, std::move(n));
  }
  return t;
}

}  // namespace gd::testing
