#include "paste/TextNaming.h"

#include "store/ImageNaming.h"
#include "store/ItemTree.h"
#include "store/Text.h"

namespace gd::paste {
namespace {

constexpr std::size_t kNameLength = 60;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::u16string MakeTextItemName(std::u16string_view text, const Node* folder) {
  std::size_t start = 0;
  while (start < text.size() && text[start] <= 32) ++start;
  if (start == text.size()) start = 0;
  std::u16string name;
  for (std::size_t i = start; i < text.size() && name.size() <= kNameLength; ++i) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') name += c;
  }
  // A cut right after the first half of a surrogate pair would leave a broken character.
  if (!name.empty() && IsHighSurrogate(name.back()) && name.size() > kNameLength) name.pop_back();
  return gd::MakeUniqueName(name, folder);
}

}  // namespace gd::paste
