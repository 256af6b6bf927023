// The font prefix carried at the start of text and symbol payloads:
// 4 hex digits L, a font description of L characters, then the item's text.
#pragma once

#include <cstdint>
#include <string>

namespace gd {

class Node;

// A font as the store knows it; the UI converts it to and from its toolkit's font.
struct FontSpec {
  std::u16string name = u"Tahoma";
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charset = 0;
  // Colour with red in the low byte; 0xFF0000nn are system colours.
  uint32_t color = 0xFF000008;
  int size = 8;  // points; never part of a description

  bool operator==(const FontSpec&) const = default;
};

// System colour "window text", the colour of the default font.
inline constexpr uint32_t kColorWindowText = 0xFF000008;

std::u16string EncodeFontDescription(const FontSpec& font);
// Applies a description to `font` (name, then style, character set and colour when present).
void DecodeFontDescription(std::u16string_view description, FontSpec& font);
// The prefix: 4-digit length, then the description.
std::u16string EncodeFontPrefix(const FontSpec& font);

// The text of a payload without its font prefix.
std::u16string_view PayloadText(std::u16string_view payload);
// Applies the payload's font prefix, if it has one, to `font`.
void ApplyPayloadFont(std::u16string_view payload, FontSpec& font);

// The item's text without its font prefix.
std::u16string ItemText(const Node* node);
// Sets `font` from the node's font prefix, if it has one.
void ApplyItemFont(const Node* node, FontSpec& font);

}  // namespace gd
