// The Linux home of the per-user values: a small text file, by default
// $XDG_CONFIG_HOME/Glyphdock/registry.ini (~/.config/Glyphdock/registry.ini when unset).
//
// One "Name=Value" line per value, UTF-8. A backslash, a line feed and a carriage return in a
// value are written as \\, \n and \r. Lines starting with '#', ';' or '[' are ignored.
#pragma once

#include <filesystem>

#include "platform/UserRegistry.h"

namespace gd::platform {

class FileUserRegistry final : public UserRegistry {
 public:
  explicit FileUserRegistry(std::filesystem::path file);

  // $XDG_CONFIG_HOME/Glyphdock/registry.ini; an unset or relative XDG_CONFIG_HOME means
  // ~/.config, as the base directory convention says.
  static std::filesystem::path DefaultFile();

  std::optional<std::string> readString(std::string_view name) const override;
  // Rewrites the whole file through a flushed temporary sibling, so a crash leaves either
  // the old or the new file.
  bool writeString(std::string_view name, std::string_view value) override;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace gd::platform
