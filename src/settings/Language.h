// Language files: reading them, looking texts up by key, listing the installed languages and
// writing the English template from which translations are made.
//
// A language file is a plain text file in the Languages folder next to the program. Each entry
// line is key=value; the key is compared ignoring the letter case of A-Z only, the first
// matching line wins, and a key the file lacks keeps its built-in English text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/LangKeys.h"

namespace gd {

namespace fs = std::filesystem;

// The entry of the language list that stands for the built-in English texts.
inline constexpr std::u16string_view kDefaultLanguageName = u"Default(English)";

// Language files larger than this are refused as damaged (real ones are a few dozen KB).
inline constexpr uint64_t kMaxLanguageFileSize = 16u << 20;

// Splits a language file's bytes into lines. A byte-order mark selects UTF-8, UTF-16LE or
// UTF-16BE; without one the text is UTF-8, the system encoding. Lines end with CR LF, LF or CR.
std::vector<std::u16string> DecodeLanguageText(std::span<const uint8_t> bytes);

// The lines of the current language file, in file order.
class LanguageList {
 public:
  LanguageList() = default;
  explicit LanguageList(std::vector<std::u16string> lines) : lines_(std::move(lines)) {}

  void clear() { lines_.clear(); }
  bool empty() const { return lines_.empty(); }
  const std::vector<std::u16string>& lines() const { return lines_; }
  void setLines(std::vector<std::u16string> lines) { lines_ = std::move(lines); }

  // Replaces the lines with those of the file. Throws IoError when the file cannot be read or
  // is larger than kMaxLanguageFileSize; the lines are then left empty.
  void loadFile(const fs::path& path);

  // The value of the first line whose key matches, or nothing. The key is everything before the
  // first "=" (no blanks trimmed), compared ignoring the case of A-Z; the value is everything
  // after it, cut at a zero character. Lines beginning with "//" are comments and never match.
  std::optional<std::u16string> find(std::u16string_view key) const;

 private:
  std::vector<std::u16string> lines_;
};

// The selectable languages: "Default(English)", then the name without extension of every entry
// of the folder whose extension is ".ini" (A-Z case ignored), in the order the file system
// lists them. A missing folder gives just "Default(English)".
std::vector<std::u16string> ListLanguages(const fs::path& languagesFolder);

// The file of a language: languagesFolder/name.ini. Nothing for a name that is not a plain file
// name (empty, ".", "..", or holding "/" or a zero character): such a name can only come from
// a damaged or hand-edited settings file and must not reach outside the Languages folder.
std::optional<fs::path> LanguageFilePath(const fs::path& languagesFolder, std::u16string_view name);

// The program's language state: the lines of the current language file and, while the English
// template is being collected, the collector. The application owns one and passes it to the
// windows, which read their texts through Lang().
class Language {
 public:
  // The text for `key`: the current language file's value, or `englishDefault`.
  std::u16string Lang(std::u16string_view key, std::u16string_view englishDefault) const;
  // The text of a known key, with its built-in English text as the default.
  std::u16string Lang(LangKey id) const;
  std::u16string operator()(LangKey id) const { return Lang(id); }

  // Empties the list and loads languagesFolder/currentLanguage.ini if it is an existing file
  // (a missing file, or "Default(English)", gives the English texts without a message). Then
  // calls the loaded handler, also when reading failed. A file that exists but cannot be read
  // throws IoError to the caller; the list stays empty, so the English texts apply.
  void LoadLanguageFile(const fs::path& languagesFolder, std::u16string_view currentLanguage);

  // Called after every LoadLanguageFile: the progress window re-applies its texts here, because
  // unlike the dialogs it lives for the whole run.
  void SetLoadedHandler(std::function<void()> handler) { onLoaded_ = std::move(handler); }

  LanguageList& list() { return list_; }
  const LanguageList& list() const { return list_; }

  // The template collector: while it exists, every lookup appends key + "=^" + default.
  void StartCollecting() { collector_.emplace(); }
  bool IsCollecting() const { return collector_.has_value(); }
  const std::vector<std::u16string>& Collected() const;  // empty when not collecting
  std::vector<std::u16string> StopCollecting();           // returns the lines, ends collecting

 private:
  LanguageList list_;
  mutable std::optional<std::vector<std::u16string>> collector_;
  std::function<void()> onLoaded_;
};

// The template line of a key: key + "=^" + English text.
std::u16string TemplateLine(const LangKeyInfo& info);

// The English template, as it is written: for each section a line "//" + section name, then
// one template line per key of that section, then an empty line (none after the last section).
// UTF-8 without byte-order mark, CR LF line ends.
std::string BuildEnglishTemplate();

// Writes BuildEnglishTemplate() to languagesFolder/English.ini, replacing an existing file
// atomically; creates the folder if needed. Returns the file's path. Throws IoError.
fs::path WriteEnglishTemplate(const fs::path& languagesFolder);

}  // namespace gd
