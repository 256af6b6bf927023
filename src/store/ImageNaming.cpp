/*
 * Builds names for new items that no child of a folder already has, comparing names after UpperAZ
 * folding. Each public function collects the folder's child names once into a set, then tries
 * candidates against it and appends " (n)" counters until one is free. Clipboard image names are
 * instead stamped with the local time, read from an injectable clock, and are stamped again until
 * one is free.
 */
#include "store/ImageNaming.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "store/ItemTree.h"
#include "store/Text.h"

namespace gd {
namespace {

// The children's names folded to upper case (A-Z only), for repeated lookups.
std::unordered_set<std::u16string> ChildNames(const Node* folder) {
  // A null folder gives an empty set, so the first candidate is returned unchanged.
  std::unordered_set<std::u16string> names;
  if (folder)
    for (const auto& c : folder->children()) names.insert(UpperAZ(c->text));
  return names;
}

std::u16string Number(long long v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

std::u16string TwoDigits(int v) {
  // Only the last two decimal digits are kept: 7 gives "07" and 123 gives "23".
  return std::u16string{static_cast<char16_t>(u'0' + v / 10 % 10), static_cast<char16_t>(u'0' + v % 10)};
}

}  // namespace

std::u16string MakeUniqueName(std::u16string_view name, const Node* folder) {
  const auto taken = ChildNames(folder);
  std::u16string candidate(name);
  // The first 52 characters, one less when that would split a surrogate pair.
  std::size_t stem = std::min<std::size_t>(name.size(), 52);
  // A UTF-16 high surrogate (D800-DBFF) as the 52nd unit would be cut from its partner, so the
  // stem drops to 51 units. The unsuffixed first try still uses the whole name.
  if (stem < name.size() && stem > 0 && name[stem - 1] >= 0xD800 && name[stem - 1] <= 0xDBFF) --stem;
  const std::u16string_view head = name.substr(0, stem);
  // The counter starts at 1 and stops at the first free name: with "A" and "A (1)" taken, "A"
  // gives "A (2)".
  for (long long counter = 1; taken.count(UpperAZ(candidate)); ++counter)
    candidate = std::u16string(head) + u" (" + Number(counter) + u")";
  return candidate;
}

std::u16string MakeImageItemName(const Node* folder, std::u16string_view baseName,
                                 const std::function<std::chrono::system_clock::time_point()>& clock) {
  const auto taken = ChildNames(folder);
  if (SameTextAZ(baseName, u"FromClipboard")) {
    for (int tries = 1;; ++tries) {
      const auto now = clock ? clock() : std::chrono::system_clock::now();
      const std::time_t t = std::chrono::system_clock::to_time_t(now);
      std::tm local{};
      localtime_r(&t, &local);
      // The % operator truncates toward zero, so a time before the epoch gives a negative
      // remainder; the next line folds it back, so -250 becomes 750.
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
      const int m = static_cast<int>(ms < 0 ? ms + 1000 : ms);
      std::u16string name(baseName);
      name += u'-';
      name += TwoDigits(local.tm_hour);
      name += TwoDigits(local.tm_min);
      name += TwoDigits(local.tm_sec);
      // The hundreds digit, then the other two: 45 ms gives "045".
      name += static_cast<char16_t>(u'0' + m / 100);
      name += TwoDigits(m % 100);
      if (!taken.count(UpperAZ(name))) return name;
      // The real clock moves on within a millisecond; a supplied one might not.
      if (clock && tries >= 1000) {
        std::u16string alt = name;
        for (long long counter = 1; taken.count(UpperAZ(alt)); ++counter) alt = name + u" (" + Number(counter) + u")";
        return alt;
      }
    }
  }
  std::u16string candidate(baseName);
  for (long long counter = 1; taken.count(UpperAZ(candidate)); ++counter)
    candidate = std::u16string(baseName) + u" (" + Number(counter) + u")";
  return candidate;
}

}  // namespace gd
