// UTF-8/UTF-16 conversion and the program's name comparison (letter case ignored for A-Z only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gd {

// Converts UTF-8 to UTF-16. Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Converts UTF-16 to UTF-8. Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// Upper-cases the letters a-z and leaves every other character alone.
char16_t UpperAZ(char16_t c);
std::u16string UpperAZ(std::u16string_view s);
// Names are compared ignoring letter case for the letters A-Z only, everywhere in the program.
bool SameTextAZ(std::u16string_view a, std::u16string_view b);
// The same for UTF-8 or 8-bit names (keys of the settings file and of the per-user values).
bool SameTextAZ(std::string_view a, std::string_view b);
// Three-way comparison of UpperAZ(a) and UpperAZ(b) by code unit.
int CompareTextAZ(std::u16string_view a, std::u16string_view b);

// Parses hexadecimal digits (either case). Returns false for an empty or non-hex text or on overflow.
bool ParseHex(std::u16string_view s, int64_t& value);
// Upper-case hexadecimal with at least `minDigits` digits.
std::u16string Hex(uint64_t value, int minDigits);

inline std::u16string operator""_u16(const char16_t* s, std::size_t n) { return std::u16string(s, n); }

}  // namespace gd
