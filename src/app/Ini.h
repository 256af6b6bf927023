// The program's INI reader and writer. Reading follows the rules of the classic profile
// functions: section and key names ignore the case of A-Z, blanks around names and values
// are dropped, one pair of matching quotes around a value is removed, the first matching
// section and the first matching key in it count, lines end in CR LF or LF, and a line
// starting with ';' is a comment. Files are read as UTF-8 (with or without a byte-order mark)
// or UTF-16LE with a byte-order mark, and written as UTF-8 with CR LF line ends, replacing
// the old file atomically. Lines the program does not set are kept as they are.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gd::app {

class IniFile {
 public:
  // Parses the bytes of a file.
  static IniFile Parse(std::string_view bytes);
  // Reads a file; nothing when it does not exist. Throws IoError when it exists but cannot be read.
  static std::optional<IniFile> Load(const std::filesystem::path& path);

  // The value of `key` in `section` (UTF-8), or nothing when the key is absent or has no '='.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  // Sets the value of the first matching key, or appends the key to the first matching
  // section, or appends the section. Line breaks in names and values become blanks.
  void setValue(std::string_view section, std::string_view key, std::string_view value);

  // The text of the file, CR LF line ends.
  std::string text() const;
  // Writes the file through a flushed temporary sibling. Throws IoError.
  void save(const std::filesystem::path& path) const;

 private:
  struct Line {
    std::string raw;      // the line as it is written
    bool section = false; // a "[name]" line
    bool hasValue = false;
    std::string name;     // section or key name, trimmed
    std::string value;    // trimmed, quotes removed
  };
  static Line ParseLine(std::string_view raw);
  // Index of the first line of the first section named `section`, or npos.
  std::size_t findSection(std::string_view section) const;

  std::vector<Line> lines_;
};

// Reads an integer the way the profile functions do: optional blanks and sign, then either
// "0x"/"0X" and hexadecimal digits or decimal digits; anything after the digits is ignored.
// A text that does not start with a number gives `fallback`. Out-of-range decimal values are
// clamped to 32 bits; hexadecimal values are taken as 32-bit patterns (0xFFFFFFFF is -1).
int32_t ParseProfileInt(std::string_view text, int32_t fallback);

}  // namespace gd::app
