// Qt convenience for the windows: language texts as QString. Header-only, so the language
// library itself stays free of Qt.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "settings/Language.h"

namespace gd {

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16String(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

// The text of a known key in the current language: Tr(lang, LangKey::PublicButtonOk).
inline QString Tr(const Language& lang, LangKey id) { return ToQString(lang.Lang(id)); }

// A lookup by key and default, for texts that are not in the key table.
inline QString Tr(const Language& lang, std::u16string_view key, std::u16string_view englishDefault) {
  return ToQString(lang.Lang(key, englishDefault));
}

}  // namespace gd
