/*
 * Reads and writes Settings through one table that pairs each INI key name with a pointer to its
 * Settings member and the value used when the key is missing. Both functions walk the table in
 * order and use std::visit with an overload set, which picks the int, bool or text handling for
 * each entry, so a new setting needs only one new row. Reading fills every member, either from the
 * file or from its missing-key value. Writing first loads the existing file, so other sections and
 * keys survive.
 */
#include "app/Settings.h"

#include <string>
#include <variant>

#include "app/Ini.h"
#include "store/FileIo.h"
#include "store/Text.h"

namespace gd::app {
namespace {

// Each key type pairs a member pointer with the value used when the key is absent: an int32 here,
// a bool or UTF-16 text in the next two.
struct IntKey { int32_t Settings::*member; int32_t missing; };
struct BoolKey { bool Settings::*member; bool missing; };
struct TextKey { std::u16string Settings::*member; std::u16string_view missing; };

struct Key {
  std::string_view name;
  std::variant<IntKey, BoolKey, TextKey> field;
};

// Every setting in the order of the file. The names are the file's, spelling included.
const Key kKeys[] = {
    {"PopupFolderIndex", IntKey{&Settings::popupFolderIndex, 0}},
    {"MenuBarLeft", IntKey{&Settings::menuBarLeft, -1}},
    {"MenuWidth", IntKey{&Settings::menuWidth, 268}},
    {"AutoHide", BoolKey{&Settings::autoHide, false}},
    {"RightMouseKey", IntKey{&Settings::rightMouseKey, 2}},
    {"ClipboardMaxCount", IntKey{&Settings::clipboardMaxCount, 20}},
    {"AutoClearClipboard", BoolKey{&Settings::autoClearClipboard, false}},
    {"AutoCaptureClipboardText", BoolKey{&Settings::autoCaptureClipboardText, true}},
    {"ProhibtCapturingText", BoolKey{&Settings::prohibtCapturingText, false}},
    {"ProhibtCapturingTextLength", IntKey{&Settings::prohibtCapturingTextLength, 100}},
    {"AutoCaptureClipboardImage", BoolKey{&Settings::autoCaptureClipboardImage, true}},
    {"ProhibtCapturingImage", BoolKey{&Settings::prohibtCapturingImage, false}},
    {"ProhibtCapturingImageLength", IntKey{&Settings::prohibtCapturingImageLength, 1000}},
    {"CurrentLanguage", TextKey{&Settings::currentLanguage, kDefaultLanguage}},
    {"OrganizeWindowMaxnize", BoolKey{&Settings::organizeWindowMaxnize, false}},
    {"OrganizeWindowWidth", IntKey{&Settings::organizeWindowWidth, 780}},
    {"OrganizeWindowHeight", IntKey{&Settings::organizeWindowHeight, 580}},
    {"OrganizeWindowTreeWidth", IntKey{&Settings::organizeWindowTreeWidth, 120}},
    {"TextWindowMaxnize", BoolKey{&Settings::textWindowMaxnize, false}},
    {"TextWindowWidth", IntKey{&Settings::textWindowWidth, 560}},
    {"TextWindowHeight", IntKey{&Settings::textWindowHeight, 460}},
    {"ImageWindowMaxnize", BoolKey{&Settings::imageWindowMaxnize, false}},
    {"ImageWindowWidth", IntKey{&Settings::imageWindowWidth, 560}},
    {"ImageWindowHeight", IntKey{&Settings::imageWindowHeight, 460}},
    {"ViewWindowMaxnize", BoolKey{&Settings::viewWindowMaxnize, false}},
    {"ViewWindowWidth", IntKey{&Settings::viewWindowWidth, 560}},
    {"ViewWindowHeight", IntKey{&Settings::viewWindowHeight, 460}},
};

// Merges the lambdas into one callable that has all their call operators, so std::visit picks the
// one that matches the type the variant holds.
template <class... F>
struct Overload : F... { using F::operator()...; };

}  // namespace

bool ReadSettings(const std::filesystem::path& path, Settings& settings) {
  std::error_code ec;
  // A missing path or a directory leaves settings untouched and returns false; the error_code
  // keeps these checks from throwing.
  if (!std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec)) return false;
  IniFile ini;
  try {
    // Load may return nothing, and an IoError is swallowed; both leave ini empty, so every key
    // below takes its missing-key value.
    if (auto loaded = IniFile::Load(path)) ini = std::move(*loaded);
  } catch (const IoError&) {
    // Unreadable: every key takes its missing-key value.
  }
  for (const Key& key : kKeys) {
    const std::optional<std::string> text = ini.value(kSettingsSection, key.name);
    std::visit(Overload{
                   [&](const IntKey& k) { settings.*k.member = text ? ParseProfileInt(*text, k.missing) : k.missing; },
                   [&](const BoolKey& k) {
                     // Any non-zero number reads as true, so "5" is true and "0" is false; when
                     // the text holds no number, the missing-key bool is passed to the parser as 1
                     // or 0.
                     settings.*k.member = text ? ParseProfileInt(*text, k.missing ? 1 : 0) != 0 : k.missing;
                   },
                   [&](const TextKey& k) { settings.*k.member = text ? Utf8ToUtf16(*text) : std::u16string(k.missing); },
               },
               key.field);
  }
  return true;
}

bool WriteSettings(const std::filesystem::path& path, Settings& settings, int32_t popupFolderAbsoluteIndex,
                   std::string* error) {
  // A negative index, meaning there is no popup folder, is stored as 0; the change is made in the
  // caller's Settings object as well as in the file.
  settings.popupFolderIndex = popupFolderAbsoluteIndex < 0 ? 0 : popupFolderAbsoluteIndex;
  try {
    // Keep whatever else the file holds; an unreadable old file is simply replaced.
    IniFile ini;
    try {
      // A missing or unreadable old file leaves ini empty, so the saved file holds only this
      // section.
      if (auto loaded = IniFile::Load(path)) ini = std::move(*loaded);
    } catch (const IoError&) {
    }
    for (const Key& key : kKeys) {
      const std::string value = std::visit(
          Overload{
              [&](const IntKey& k) { return std::to_string(settings.*k.member); },
              [&](const BoolKey& k) { return std::string(settings.*k.member ? "1" : "0"); },
              [&](const TextKey& k) { return Utf16ToUtf8(settings.*k.member); },
          },
          key.field);
      ini.setValue(kSettingsSection, key.name, value);
    }
    ini.save(path);
    return true;
  } catch (const IoError& e) {
    // The error text is stored only when the caller passed a string; the result is false either
    // way.
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace gd::app
