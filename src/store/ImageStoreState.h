// What the picture, rewrite, export and copy operations need from the program-wide state:
// where the files are, the current password, the ImagesDeleted flag and the progress window.
// The application owns one of these (inside its context object) and passes it by reference.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace gd {

// A text of the progress window: its language key and its English text.
struct ProgressLabel {
  const char* key;
  const char16_t* english;
};

namespace progress {
inline constexpr ProgressLabel AddingImages{"ProgressWindow\\Label\\Adding_images", u"Adding images..."};
inline constexpr ProgressLabel DeletingImages{"ProgressWindow\\Label\\Deleting_images", u"Deleting images..."};
inline constexpr ProgressLabel ChangingPassword{"ProgressWindow\\Label\\Changing_password", u"Changing password..."};
inline constexpr ProgressLabel Exporting{"ProgressWindow\\Label\\Exporting", u"Exporting..."};
inline constexpr ProgressLabel Importing{"ProgressWindow\\Label\\Importing", u"Importing..."};
inline constexpr ProgressLabel ExportingFiles{"ProgressWindow\\Label\\Exporting_files", u"Exporting files..."};
inline constexpr ProgressLabel CopyingFiles{"ProgressWindow\\Label\\Copying_files", u"Copying files..."};
}  // namespace progress

// One step of a long operation, for the progress window: Begin (show it with `label`, bar from
// 0 to `maximum`), Move (bar to `position`), End (hide it; sent also when the work fails).
struct ProgressEvent {
  enum class Kind { Begin, Move, End };
  Kind kind = Kind::Move;
  const ProgressLabel* label = nullptr;
  int64_t maximum = 0;
  int64_t position = 0;
};

using ProgressFn = std::function<void(const ProgressEvent&)>;

// Shows the progress window for the lifetime of the object; hides it however the work ends.
class ProgressScope {
 public:
  ProgressScope(const ProgressFn& fn, const ProgressLabel& label, int64_t maximum) : fn_(fn) {
    if (fn_) fn_({ProgressEvent::Kind::Begin, &label, maximum, 0});
  }
  ~ProgressScope() {
    try {
      if (fn_) fn_({ProgressEvent::Kind::End, nullptr, 0, 0});
    } catch (...) {
      // Hiding a window must not turn an error being reported into a crash.
    }
  }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
  void move(int64_t position) {
    if (fn_ && position != last_) {
      last_ = position;
      fn_({ProgressEvent::Kind::Move, nullptr, 0, position});
    }
  }

 private:
  ProgressFn fn_;
  int64_t last_ = -1;
};

struct ImageStoreState {
  std::filesystem::path imageFile;  // Images.db
  std::filesystem::path dataFile;   // Data.db, written by the two rewrites of the image file
  std::u16string password;          // the current password; empty for none
  // Image items were deleted and their records wait for CompactImageFile.
  bool imagesDeleted = false;
  ProgressFn progress;              // may be empty
};

}  // namespace gd
