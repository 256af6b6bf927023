/*
 * Builds and parses the font prefix. A description has a two-character hex name length and the
 * name, then a two-character hex style length and a bracketed, comma-separated list of style
 * names, then a two-character character set and an eight-character colour. The prefix puts a
 * four-character hex length in front of the description. Decoding uses 1-based offsets computed
 * from the two length fields. It stops quietly at the first missing or unparsable length, so a
 * short or unprefixed payload leaves the rest of the FontSpec as it was.
 */
#include "store/FontPrefix.h"

#include "store/ItemTree.h"
#include "store/Text.h"

namespace gd {
namespace {

int64_t HexOr0(std::u16string_view s) {
  int64_t v = 0;
  // A field that is not hex counts as 0, which every caller here treats as absent.
  return ParseHex(s, v) ? v : 0;
}

// The substring from 1-based position `from`, `count` characters, clipped to the text.
std::u16string_view Mid(std::u16string_view s, int64_t from, int64_t count) {
  // Clipping lets offsets computed from damaged length fields yield an empty or shorter view
  // instead of making substr throw.
  if (from < 1) from = 1;
  if (count <= 0 || static_cast<std::size_t>(from - 1) >= s.size()) return {};
  return s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
}

int64_t PrefixLength(std::u16string_view payload) { return HexOr0(payload.substr(0, 4)); }

}  // namespace

std::u16string EncodeFontDescription(const FontSpec& f) {
  std::u16string style = u"[";
  bool first = true;
  auto add = [&](bool on, const char16_t* name) {
    if (!on) return;
    if (!first) style += u',';
    style += name;
    first = false;
  };
  add(f.bold, u"fsBold");
  add(f.italic, u"fsItalic");
  add(f.underline, u"fsUnderline");
  add(f.strikeOut, u"fsStrikeOut");
  style += u']';
  std::u16string d;
  d += Hex(f.name.size(), 2);
  d += f.name;
  d += Hex(style.size(), 2);
  d += style;
  d += Hex(static_cast<uint64_t>(f.charset & 0xFF), 2);
  d += Hex(f.color, 8);
  return d;
}

std::u16string EncodeFontPrefix(const FontSpec& font) {
  const std::u16string d = EncodeFontDescription(font);
  return Hex(d.size(), 4) + d;
}

void DecodeFontDescription(std::u16string_view d, FontSpec& font) {
  // For name "Arial" with bold only, d starts "05Arial08[fsBold]": n = 5 and s = 8, so the style
  // begins at position 10, the character set at 18 and the colour at 20.
  const int64_t n = HexOr0(Mid(d, 1, 2));
  if (n <= 0) return;
  font.name = std::u16string(Mid(d, 3, n));
  const int64_t s = HexOr0(Mid(d, n + 3, 2));
  if (s <= 0) return;
  const std::u16string_view style = Mid(d, n + 5, s);
  auto has = [&](std::u16string_view name) {
    // Names inside the brackets, separated by commas.
    std::size_t pos = 0;
    std::u16string_view body = style;
    if (!body.empty() && body.front() == u'[') body.remove_prefix(1);
    if (!body.empty() && body.back() == u']') body.remove_suffix(1);
    // Testing pos <= size lets an empty list or a trailing comma yield one empty item, which
    // matches no style name.
    while (pos <= body.size()) {
      const std::size_t comma = body.find(u',', pos);
      const std::u16string_view item = body.substr(pos, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - pos);
      if (SameTextAZ(item, name)) return true;
      if (comma == std::u16string_view::npos) break;
      pos = comma + 1;
    }
    return false;
  };
  font.bold = has(u"fsBold");
  font.italic = has(u"fsItalic");
  font.underline = has(u"fsUnderline");
  font.strikeOut = has(u"fsStrikeOut");
  int64_t v = 0;
  // The character set and colour change only when their fields parse, so a description that ends
  // after the style keeps the caller's values.
  if (ParseHex(Mid(d, n + s + 5, 2), v)) font.charset = static_cast<int>(v & 0xFF);
  if (ParseHex(Mid(d, n + s + 7, 8), v)) font.color = static_cast<uint32_t>(v);
}

std::u16string_view PayloadText(std::u16string_view payload) {
  const int64_t l = PrefixLength(payload);
  if (l <= 0) return payload;
  // Example: "000A", then ten description characters, then "Hi" gives L = 10, so the text starts
  // at index 14 and is "Hi". A payload whose first four characters are not hex is returned whole.
  const uint64_t start = 4 + static_cast<uint64_t>(l);
  return start >= payload.size() ? std::u16string_view{} : payload.substr(start);
}

void ApplyPayloadFont(std::u16string_view payload, FontSpec& font) {
  const int64_t l = PrefixLength(payload);
  // Position 5 is 1-based: it is the first character after the four-character length.
  if (l > 0) DecodeFontDescription(Mid(payload, 5, l), font);
}

std::u16string ItemText(const Node* node) {
  if (!node) return {};
  return std::u16string(PayloadText(node->textPayloadView()));
}

void ApplyItemFont(const Node* node, FontSpec& font) {
  if (node) ApplyPayloadFont(node->textPayloadView(), font);
}

}  // namespace gd
