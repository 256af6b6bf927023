// Per-user named values that outlive the storage folder: where the data lives ("DataDir") and
// when the weekly update check last ran ("UpdateWeek"). Names compare ignoring the case of A-Z.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gd::platform {

class UserRegistry {
 public:
  virtual ~UserRegistry() = default;

  // The value stored under `name` (UTF-8), or nothing when it is absent or cannot be read.
  // Reading only opens the store: it never creates a folder, a file or a key.
  virtual std::optional<std::string> readString(std::string_view name) const = 0;

  // Stores `value` (UTF-8) under `name`, creating the store when needed. False on failure;
  // the values stored before are then unchanged.
  virtual bool writeString(std::string_view name, std::string_view value) = 0;
};

}  // namespace gd::platform
