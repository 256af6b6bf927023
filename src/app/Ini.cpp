/*
 * Keeps an INI file as a list of parsed lines, each holding its raw text, so text() writes back
 * every line unchanged except those setValue replaced or inserted. Parse removes a byte-order mark
 * (UTF-16 in either byte order is first decoded to UTF-8), splits at LF, drops a trailing CR and
 * hands each line to ParseLine. value and setValue both find the first matching section through
 * findSection and then scan only up to the next section line. ParseProfileInt stands apart and
 * turns profile text into a 32-bit integer.
 */
#include "app/Ini.h"

#include <limits>
#include <span>

#include "store/FileIo.h"
#include "store/Text.h"

namespace gd::app {
namespace {

constexpr std::string_view kBlanks = " \t\v\f";

// CR and LF are not blanks here; an all-blank input gives an empty view.
std::string_view Trim(std::string_view s) {
  const std::size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  const std::size_t e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

// Keeps a written name or value from splitting into extra lines.
std::string OneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// A value that reading would change (outer blanks, or a pair of quotes that would be removed)
// is written inside double quotes, which reading removes again.
std::string ValueText(std::string_view v) {
  std::string s = OneLine(v);
  // Example: " a" is written as "\" a\""; reading trims outside the quotes and strips them, giving
  // " a" back. "'x'" becomes "\"'x'\"", which reads back as 'x'.
  const bool blanks = !s.empty() && (kBlanks.find(s.front()) != std::string_view::npos ||
                                      kBlanks.find(s.back()) != std::string_view::npos);
  const bool quoted = s.size() >= 2 && IsQuote(s.front()) && s.back() == s.front();
  return blanks || quoted ? "\"" + s + "\"" : s;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string u;
  u.reserve(bytes.size() / 2);
  // An odd trailing byte has no partner and is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    u.push_back(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
  }
  return Utf16ToUtf8(u);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

IniFile::Line IniFile::ParseLine(std::string_view raw) {
  Line line;
  line.raw = std::string(raw);
  const std::string_view s = Trim(raw);
  // Blank and ';' lines keep only raw; their empty name makes value and setValue pass over them.
  if (s.empty() || s.front() == ';') return line;
  if (s.front() == '[') {
    line.section = true;
    const std::size_t close = s.find(']');
    // Without ']' the rest of the line is the name; "[ Main ]" gives "Main".
    line.name = std::string(Trim(s.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    return line;
  }
  const std::size_t eq = s.find('=');
  line.name = std::string(Trim(s.substr(0, eq)));
  // A key line without '=' still matches first in value(), which then returns nothing for it.
  if (eq == std::string_view::npos) return line;
  line.hasValue = true;
  std::string_view v = Trim(s.substr(eq + 1));
  // Only a matching pair is removed: "\"a b\"" gives a b, while "'x\"" stays as it is.
  if (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  line.value = std::string(v);
  return line;
}

IniFile IniFile::Parse(std::string_view bytes) {
  std::string decoded;
  if (bytes.starts_with("\xFF\xFE")) {
    decoded = DecodeUtf16(bytes.substr(2), false);
    bytes = decoded;
  } else if (bytes.starts_with("\xFE\xFF")) {
    decoded = DecodeUtf16(bytes.substr(2), true);
    bytes = decoded;
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  }
  IniFile ini;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view raw = bytes.substr(0, end);
    // A final LF leaves bytes empty, so no extra empty line is added.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    ini.lines_.push_back(ParseLine(raw));
  }
  return ini;
}

std::optional<IniFile> IniFile::Load(const std::filesystem::path& path) {
  std::error_code ec;
  // An error while checking counts as absent.
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::size_t IniFile::findSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].section && SameTextAZ(lines_[i].name, section)) return i;
  }
  return std::string::npos;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
  const std::size_t s = findSection(section);
  if (s == std::string::npos) return std::nullopt;
  for (std::size_t i = s + 1; i < lines_.size() && !lines_[i].section; ++i) {
    const Line& l = lines_[i];
    if (!l.name.empty() && SameTextAZ(l.name, key)) {
      if (!l.hasValue) return std::nullopt;
      return l.value;
    }
  }
  return std::nullopt;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
  const std::string sectionName = OneLine(Trim(section));
  const std::string keyName = OneLine(Trim(key));
  const std::string raw = keyName + "=" + ValueText(value);

  std::size_t s = findSection(sectionName);
  if (s == std::string::npos) {
    // A blank line separates the new section from a non-blank last line.
    if (!lines_.empty() && !Trim(lines_.back().raw).empty()) lines_.push_back(ParseLine(""));
    lines_.push_back(ParseLine("[" + sectionName + "]"));
    lines_.push_back(ParseLine(raw));
    return;
  }
  std::size_t lastFilled = s;
  std::size_t i = s + 1;
  for (; i < lines_.size() && !lines_[i].section; ++i) {
    if (!lines_[i].name.empty() && SameTextAZ(lines_[i].name, keyName)) {
      lines_[i] = ParseLine(raw);
      return;
    }
    if (!Trim(lines_[i].raw).empty()) lastFilled = i;
  }
  // The key goes after the section's last non-blank line, so trailing blank lines stay before the
  // next section: section at 0, key at 1, blank at 2 gives insertion at 2.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastFilled + 1), ParseLine(raw));
}

std::string IniFile::text() const {
  std::string out;
  for (const Line& l : lines_) {
    out += l.raw;
    out += "\r\n";
  }
  return out;
}

void IniFile::save(const std::filesystem::path& path) const {
  const std::string t = text();
  WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(t.data()), t.size()));
}

int32_t ParseProfileInt(std::string_view text, int32_t fallback) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // "0x" without a hex digit falls to the decimal branch, which reads "0" and stops at 'x'.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && HexDigit(s[2]) >= 0) {
    uint64_t v = 0;
    for (std::size_t i = 2; i < s.size() && HexDigit(s[i]) >= 0; ++i) {
      v = v * 16 + static_cast<uint64_t>(HexDigit(s[i]));
      // Clamping keeps v from overflowing 64 bits on long digit runs.
      if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
    }
    // Negation wraps in 32 bits: "-0x1" gives 0xFFFFFFFF, that is -1.
    const auto bits = static_cast<uint32_t>(negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
    return static_cast<int32_t>(bits);
  }
  if (s.empty() || s.front() < '0' || s.front() > '9') return fallback;
  int64_t v = 0;
  // Clamping to 2147483648 lets "-2147483648" reach INT32_MIN, while "99999999999" ends as
  // 2147483647 at the check below.
  constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  for (std::size_t i = 0; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > kLimit) v = kLimit;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

}  // namespace gd::app
