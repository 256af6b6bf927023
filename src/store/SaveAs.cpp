/*
 * Prepares and performs Save As for one item. SaveItemAs chooses by the item's imageIndex: text
 * and website items pass through SaveAsText and EncodeTextFile to WriteFileAtomically, image items
 * go to SaveLargeImageToFile, and an ImageError from there becomes false plus a reason.
 */
#include "store/SaveAs.h"

#include "store/FileIo.h"
#include "store/FontPrefix.h"
#include "store/ImageCodec.h"
#include "store/ImageStore.h"
#include "store/Text.h"

namespace gd {

// Leading blanks are dropped even when they follow removed characters, so "* a:b " becomes "ab ";
// blanks after the first kept character, trailing ones included, stay.
std::u16string SafeFileName(std::u16string_view name) {
  std::u16string out;
  for (char16_t c : name) {
    switch (c) {
      case u'"': case u'*': case u'/': case u':': case u'<': case u'>': case u'?': case u'\\': case u'|':
      case u'\0':
        continue;
      case u' ':
        if (out.empty()) continue;
        break;
      default:
        break;
    }
    out.push_back(c);
  }
  return out;
}

std::u16string ProposedSaveAsName(const Node& node) {
  switch (node.imageIndex) {
    case kind::Text:
    case kind::Website:
      return SafeFileName(node.text) + u".txt";
    case kind::Image:
      return SafeFileName(node.text);
    default:
      return {};
  }
}

// Extensions are compared after upper-casing a-z, so "Logo.Png" matches ".PNG" at array index 1
// and yields entry 2; the array order must match the order of the dialog filter's entries.
int PictureFilterIndex(std::u16string_view fileName) {
  static const char16_t* const ext[] = {u".BMP", u".PNG", u".JPG", u".JPEG", u".GIF", u".TIF", u".TIFF"};
  const std::u16string upper = UpperAZ(fileName);
  for (int i = 0; i < 7; ++i) {
    const std::u16string_view e = ext[i];
    if (upper.size() >= e.size() && std::u16string_view(upper).substr(upper.size() - e.size()) == e) return i + 1;
  }
  return 0;
}

Bytes EncodeTextFile(std::u16string_view text) {
  Bytes out{0xFF, 0xFE};
  out.reserve(2 + text.size() * 2 + 64);
  auto put = [&](char16_t c) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      put(u'\r');
      put(u'\n');
      // A CR directly followed by LF is consumed as one break, so "a\r\n\nb" gives two CR LF
      // pairs, not three.
      i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
      continue;
    }
    put(c);
    ++i;
  }
  // The last line, when the text does not end with a break of its own.
  if (!text.empty() && text.back() != u'\r' && text.back() != u'\n') {
    put(u'\r');
    put(u'\n');
  }
  return out;
}

std::u16string SaveAsText(const Node& node) {
  if (node.imageIndex == kind::Website) return std::u16string(node.textPayloadView());
  return ItemText(&node);
}

bool SaveItemAs(const Node& node, const std::filesystem::path& file, const ImageStoreState& state, std::string* why) {
  switch (node.imageIndex) {
    case kind::Text:
    case kind::Website:
      // No catch here, so any exception from writing reaches the caller.
      WriteFileAtomically(file, EncodeTextFile(SaveAsText(node)));
      return true;
    case kind::Image:
      try {
        return SaveLargeImageToFile(node, file, state, why);
      } catch (const ImageError& e) {
        // Only ImageError is turned into false; any other exception from the image path
        // propagates.
        if (why) *why = e.what();
        return false;
      }
    default:
      if (why) *why = "This kind of item cannot be saved to a file";
      return false;
  }
}

}  // namespace gd
