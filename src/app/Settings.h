// The user's preferences and window geometries, kept in Settings.ini in the storage folder,
// section [General]. The values live in the program's context for the whole run; the file is
// read once per start and written as a whole at fixed moments (every data-file save, the
// settings window's OK, the end of a menu-bar drag, the view window, exit).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace gd::app {

// Member initialisers are the values of a first run (no Settings.ini). A file that exists but
// lacks a key, or holds no number for it, gives that key's missing-key value instead: the same,
// except autoCaptureClipboardImage, which is then true.
struct Settings {
  int32_t popupFolderIndex = 0;            // absolute index of the right-click popup folder
  int32_t menuBarLeft = -1;                // -1: centred
  int32_t menuWidth = 268;
  bool autoHide = false;
  int32_t rightMouseKey = 2;               // 0 off, 1 right button, 2 Ctrl+right, 3 Shift+right
  int32_t clipboardMaxCount = 20;
  bool autoClearClipboard = false;
  bool autoCaptureClipboardText = true;
  bool prohibtCapturingText = false;
  int32_t prohibtCapturingTextLength = 100;    // thousands of characters
  bool autoCaptureClipboardImage = false;
  bool prohibtCapturingImage = false;
  int32_t prohibtCapturingImageLength = 1000;  // thousands of bytes
  std::u16string currentLanguage = u"Default(English)";
  bool organizeWindowMaxnize = false;
  int32_t organizeWindowWidth = 780;
  int32_t organizeWindowHeight = 580;
  int32_t organizeWindowTreeWidth = 120;
  bool textWindowMaxnize = false;
  int32_t textWindowWidth = 560;
  int32_t textWindowHeight = 460;
  bool imageWindowMaxnize = false;
  int32_t imageWindowWidth = 560;
  int32_t imageWindowHeight = 460;
  bool viewWindowMaxnize = false;
  int32_t viewWindowWidth = 560;
  int32_t viewWindowHeight = 460;

  bool operator==(const Settings&) const = default;
};

// The section that holds every setting.
inline constexpr std::string_view kSettingsSection = "General";
// The built-in English texts.
inline constexpr std::u16string_view kDefaultLanguage = u"Default(English)";

// Reads every setting from the file at `path`. When there is no file, `settings` keeps its
// contents and the result is false. A file that cannot be read counts as one without keys.
bool ReadSettings(const std::filesystem::path& path, Settings& settings);

// Sets popupFolderIndex from the absolute index of the popup folder (negative: there is none,
// which stores 0, the root), then writes all settings, in their fixed order, into [General] of
// the file at `path`, replacing it atomically; other sections and keys in the file are kept.
// Returns false, with the system's reason in `error` when given, if the file cannot be written.
bool WriteSettings(const std::filesystem::path& path, Settings& settings, int32_t popupFolderAbsoluteIndex,
                   std::string* error = nullptr);

}  // namespace gd::app
