/*
 * Builds the key table at compile time by expanding GD_LANG_KEYS into one LangKeyInfo per row, in
 * the same row order as the LangKey enum. Two static_asserts stop the build if an id differs from
 * its position or if a section value drops. Lookups index the table by id. Section names come from
 * a parallel array. KeysOfSection filters the rows with a linear scan.
 */
#include "settings/LangKeys.h"

#include <array>

namespace gd {

namespace {

constexpr std::array kTable = {
#define GD_LANG_KEY_ROW(id, section, key, english) \
  LangKeyInfo{LangKey::id, LangSection::section, key, english},
    GD_LANG_KEYS(GD_LANG_KEY_ROW)
#undef GD_LANG_KEY_ROW
};

// The ids are the table's positions; the enum and the table come from the same list.
constexpr bool IdsArePositions() {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (static_cast<std::size_t>(kTable[i].id) != i) return false;
  }
  return true;
}
static_assert(IdsArePositions());

// Sections follow one another in template order.
constexpr bool SectionsInOrder() {
  for (std::size_t i = 1; i < kTable.size(); ++i) {
    if (kTable[i].section < kTable[i - 1].section) return false;
  }
  return true;
}
static_assert(SectionsInOrder());

// Indexed by LangSection value; the assertion below ties only the last enumerator to the count, so
// the names' order must be kept in step with the enum by hand.
constexpr std::array<std::u16string_view, kLangSectionCount> kSectionNames = {
    u"MainWindow",   u"LoginWindow",  u"CreatePasswordWindow", u"ChangePasswordWindow", u"NewOrganizeWindow",
    u"SettingsWindow", u"AboutWindow", u"TextWindow",          u"SymbolsWindow",        u"WebsiteWindow",
    u"ImagesWindow", u"ViewWindow",   u"ProgressWindow",
};
static_assert(static_cast<std::size_t>(LangSection::ProgressWindow) + 1 == kLangSectionCount);

}  // namespace

std::u16string_view SectionName(LangSection section) {
  return kSectionNames.at(static_cast<std::size_t>(section));
}

std::span<const LangKeyInfo> AllLangKeys() { return kTable; }

// std::array::at throws std::out_of_range for an id past the last row instead of reading beyond
// the table.
const LangKeyInfo& Info(LangKey id) { return kTable.at(static_cast<std::size_t>(id)); }

std::vector<LangKeyInfo> KeysOfSection(LangSection section) {
  std::vector<LangKeyInfo> out;
  for (const auto& k : kTable) {
    if (k.section == section) out.push_back(k);
  }
  return out;
}

}  // namespace gd
