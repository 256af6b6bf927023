/*
 * Keeps per-user values in one text file that is read whole on every call and rewritten whole on
 * every write. Parse turns the bytes into name/value pairs, skipping empty, comment, section and
 * malformed lines and keeping only the first of any names that are equal ignoring A-Z case.
 * readString looks a name up in that list. writeString replaces or appends the entry, then writes
 * every pair back under a header comment, with each value passed through Escape.
 */
#include "platform/FileUserRegistry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "store/FileIo.h"
#include "store/Text.h"

namespace gd::platform {
namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, std::string>>;

// The backslash is doubled so that Unescape can tell it apart. A value holding a real line feed,
// such as "a" LF "b", is written as a, backslash, n, b and reads back the same; a value holding a
// literal backslash and n is written with two backslashes and also survives.
std::string Escape(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (char c : v) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    // A lone backslash at the very end is kept as it is. Any escaped character other than n and r
    // stands for itself, so a doubled backslash gives one.
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    const char n = v[++i];
    out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
  }
  return out;
}

Entries Parse(const std::vector<uint8_t>& bytes) {
  Entries entries;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A UTF-8 byte order mark is dropped so that it does not become part of the first name.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
    const std::size_t eq = line.find('=');
    // A line with no '=' or with an empty name is skipped. The value is everything after the first
    // '=', so it may contain more '=' signs.
    if (eq == std::string_view::npos || eq == 0) continue;
    std::string name(line.substr(0, eq));
    bool known = false;
    // Searches the entries found so far, so a later line whose name differs only in A-Z case is
    // dropped.
    for (const auto& e : entries) known = known || SameTextAZ(e.first, name);
    if (!known) entries.emplace_back(std::move(name), Unescape(line.substr(eq + 1)));  // the first one counts
  }
  return entries;
}

// Refuses names that Parse would skip or split, so that a value once written can be read back.
bool ValidName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (c == '=' || c == '\n' || c == '\r') return false;
  }
  const char first = name.front();
  return first != '#' && first != ';' && first != '[';
}

}  // namespace

FileUserRegistry::FileUserRegistry(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path FileUserRegistry::DefaultFile() {
  fs::path base;
  // A relative XDG_CONFIG_HOME is ignored. Without HOME, the password database entry is used, and
  // "/" when even that is missing.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    base = fs::path(home ? home : "/") / ".config";
  }
  return base / "Glyphdock" / "registry.ini";
}

std::optional<std::string> FileUserRegistry::readString(std::string_view name) const {
  std::error_code ec;
  // A missing file or an IoError gives no value, and nothing is created.
  if (!fs::is_regular_file(file_, ec)) return std::nullopt;
  try {
    for (auto& [n, v] : Parse(ReadWholeFile(file_))) {
      if (SameTextAZ(n, name)) return std::move(v);
    }
  } catch (const IoError&) {
  }
  return std::nullopt;
}

bool FileUserRegistry::writeString(std::string_view name, std::string_view value) {
  if (!ValidName(name)) return false;
  try {
    Entries entries;
    std::error_code ec;
    // An IoError while reading or writing ends the call with false.
    if (fs::exists(file_, ec)) entries = Parse(ReadWholeFile(file_));
    bool replaced = false;
    for (auto& e : entries) {
      if (SameTextAZ(e.first, name)) {
        e.second = std::string(value);
        replaced = true;
      }
    }
    if (!replaced) entries.emplace_back(std::string(name), std::string(value));

    std::string text = "# Glyphdock per-user values\n";
    for (const auto& [n, v] : entries) text += n + "=" + Escape(v) + "\n";

    fs::create_directories(file_.parent_path(), ec);
    WriteFileAtomically(file_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return true;
  } catch (const IoError&) {
    return false;
  }
}

}  // namespace gd::platform
