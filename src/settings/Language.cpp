#include "settings/Language.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "store/FileIo.h"
#include "store/Text.h"

namespace gd {

namespace {

constexpr std::u16string_view kIniExtension = u".ini";

std::u16string DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian) {
  std::u16string out;
  out.reserve(bytes.size() / 2 + 1);
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const uint8_t hi = bigEndian ? bytes[i] : bytes[i + 1];
    const uint8_t lo = bigEndian ? bytes[i + 1] : bytes[i];
    out.push_back(static_cast<char16_t>((hi << 8) | lo));
  }
  if (i < bytes.size()) out.push_back(u'\uFFFD');  // a lone trailing byte: the file is cut short
  return out;
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

bool EndsWithIni(std::u16string_view name) {
  return name.size() > kIniExtension.size() &&
         SameTextAZ(name.substr(name.size() - kIniExtension.size()), kIniExtension);
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

std::vector<std::u16string> DecodeLanguageText(std::span<const uint8_t> bytes) {
  std::u16string text;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    const auto rest = bytes.subspan(3);
    text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
  } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    text = DecodeUtf16(bytes.subspan(2), false);
  } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    text = DecodeUtf16(bytes.subspan(2), true);
  } else {
    text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  return SplitLines(text);
}

void LanguageList::loadFile(const fs::path& path) {
  lines_.clear();
  std::vector<uint8_t> bytes;
  {
    InputFile file(path);
    if (file.size() > kMaxLanguageFileSize) {
      throw IoError("The language file " + path.string() + " is too large (" + std::to_string(file.size()) +
                    " bytes); it is probably damaged.");
    }
    bytes.resize(file.size());
    bytes.resize(file.readAt(0, bytes.data(), bytes.size()));
  }
  lines_ = DecodeLanguageText(bytes);
}

std::optional<std::u16string> LanguageList::find(std::u16string_view key) const {
  for (const auto& line : lines_) {
    const std::u16string_view l = line;
    if (l.starts_with(u"//")) continue;
    const std::size_t eq = l.find(u'=');
    if (eq == std::u16string_view::npos) continue;
    if (!SameTextAZ(l.substr(0, eq), key)) continue;
    std::u16string_view value = l.substr(eq + 1);
    if (const std::size_t zero = value.find(u'\0'); zero != std::u16string_view::npos) {
      value = value.substr(0, zero);
    }
    return std::u16string(value);
  }
  return std::nullopt;
}

std::vector<std::u16string> ListLanguages(const fs::path& languagesFolder) {
  std::vector<std::u16string> names{std::u16string(kDefaultLanguageName)};
  // readdir gives the entries in the file system's own order, which is kept: nothing is sorted.
  std::unique_ptr<DIR, DirCloser> dir(::opendir(languagesFolder.c_str()));
  if (!dir) return names;
  const int dfd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view raw = entry->d_name;
    const std::u16string name = Utf8ToUtf16(raw);
    if (!EndsWithIni(name)) continue;
    // A name that is not valid UTF-8 could not be found again from its converted form.
    if (Utf16ToUtf8(name) != raw) continue;
    struct stat st {};
    if (::fstatat(dfd, entry->d_name, &st, 0) != 0) continue;  // vanished, or a dangling link
    if (S_ISDIR(st.st_mode)) {
      // Directories are listed only when they carry a further attribute, as on the system the
      // language files come from, where a folder "x.ini" with the directory attribute alone is
      // skipped and one that is also read-only is listed. Here a directory counts as marked
      // that way when its owner may not write to it; an ordinary directory is skipped.
      if (st.st_mode & S_IWUSR) continue;
    } else if (!S_ISREG(st.st_mode)) {
      continue;  // pipes, sockets and devices are no language files
    }
    names.push_back(name.substr(0, name.size() - kIniExtension.size()));
  }
  return names;
}

std::optional<fs::path> LanguageFilePath(const fs::path& languagesFolder, std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return std::nullopt;
  if (name.find(u'/') != std::u16string_view::npos || name.find(u'\0') != std::u16string_view::npos) {
    return std::nullopt;
  }
  return languagesFolder / fs::path(Utf16ToUtf8(std::u16string(name) + u".ini"));
}

std::u16string Language::Lang(std::u16string_view key, std::u16string_view englishDefault) const {
  if (collector_) {
    std::u16string line(key);
    line += u"=^";
    line += englishDefault;
    collector_->push_back(std::move(line));
  }
  if (auto value = list_.find(key)) return std::move(*value);
  return std::u16string(englishDefault);
}

std::u16string Language::Lang(LangKey id) const {
  const LangKeyInfo& info = Info(id);
  return Lang(info.key, info.english);
}

void Language::LoadLanguageFile(const fs::path& languagesFolder, std::u16string_view currentLanguage) {
  list_.clear();
  try {
    if (const auto path = LanguageFilePath(languagesFolder, currentLanguage)) {
      std::error_code ec;
      // Only a regular file (or a link to one) is a language file; anything else counts as
      // missing, which gives the English texts.
      if (fs::is_regular_file(*path, ec)) list_.loadFile(*path);
    }
  } catch (...) {
    if (onLoaded_) onLoaded_();
    throw;
  }
  if (onLoaded_) onLoaded_();
}

const std::vector<std::u16string>& Language::Collected() const {
  static const std::vector<std::u16string> kNone;
  return collector_ ? *collector_ : kNone;
}

std::vector<std::u16string> Language::StopCollecting() {
  std::vector<std::u16string> lines;
  if (collector_) lines = std::move(*collector_);
  collector_.reset();
  return lines;
}

std::u16string TemplateLine(const LangKeyInfo& info) {
  std::u16string line(info.key);
  line += u"=^";
  line += info.english;
  return line;
}

std::string BuildEnglishTemplate() {
  std::u16string text;
  const auto keys = AllLangKeys();
  for (std::size_t s = 0; s < kLangSectionCount; ++s) {
    const auto section = static_cast<LangSection>(s);
    if (s > 0) text += u"\r\n";  // the empty line between sections
    text += u"//";
    text += SectionName(section);
    text += u"\r\n";
    for (const auto& info : keys) {
      if (info.section != section) continue;
      text += TemplateLine(info);
      text += u"\r\n";
    }
  }
  return Utf16ToUtf8(text);
}

fs::path WriteEnglishTemplate(const fs::path& languagesFolder) {
  std::error_code ec;
  fs::create_directories(languagesFolder, ec);
  if (ec) throw IoError("Cannot create " + languagesFolder.string() + ": " + ec.message());
  const fs::path path = languagesFolder / "English.ini";
  const std::string text = BuildEnglishTemplate();
  WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return path;
}

}  // namespace gd
