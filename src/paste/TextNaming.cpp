#include "paste/TextNaming.h"

#include "store/ItemTree.h"
#include "store/Text.h"

namespace gd::paste {
namespace {

constexpr std::size_t kUniqueStem = 52;
constexpr std::size_t kNameLength = 60;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The first `n` units of `s`, one less when that would split a surrogate pair.
std::u16string_view Head(std::u16string_view s, std::size_t n) {
  if (s.size() <= n) return s;
  if (n > 0 && IsHighSurrogate(s[n - 1])) --n;
  return s.substr(0, n);
}

bool NameTaken(std::u16string_view candidate, const Node* folder) {
  if (!folder) return false;
  for (const auto& c : folder->children())
    if (SameTextAZ(c->text, candidate)) return true;
  return false;
}

}  // namespace

std::u16string MakeUniqueName(std::u16string_view name, const Node* folder) {
  std::u16string candidate(name);
  for (int counter = 1; NameTaken(candidate, folder); ++counter) {
    candidate.assign(Head(name, kUniqueStem));
    candidate += u" (";
    for (char c : std::to_string(counter)) candidate += static_cast<char16_t>(c);
    candidate += u')';
  }
  return candidate;
}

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
  return MakeUniqueName(name, folder);
}

}  // namespace gd::paste
