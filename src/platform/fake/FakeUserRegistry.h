// In-memory per-user values for tests; counts reads and writes so a test can tell that the
// registry was left alone.
#pragma once

#include <map>
#include <string>

#include "platform/UserRegistry.h"

namespace gd::platform {

class FakeUserRegistry final : public UserRegistry {
 public:
  std::optional<std::string> readString(std::string_view name) const override;
  bool writeString(std::string_view name, std::string_view value) override;

  // Values by upper-cased name.
  std::map<std::string, std::string> values;
  mutable int reads = 0;
  int writes = 0;
  // When set, writeString fails and changes nothing.
  bool failWrites = false;
};

}  // namespace gd::platform
