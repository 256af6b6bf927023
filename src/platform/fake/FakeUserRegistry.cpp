#include "platform/fake/FakeUserRegistry.h"

namespace gd::platform {
namespace {

std::string Key(std::string_view name) {
  std::string k(name);
  for (char& c : k) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return k;
}

}  // namespace

std::optional<std::string> FakeUserRegistry::readString(std::string_view name) const {
  ++reads;
  const auto it = values.find(Key(name));
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool FakeUserRegistry::writeString(std::string_view name, std::string_view value) {
  ++writes;
  if (failWrites) return false;
  values[Key(name)] = std::string(value);
  return true;
}

}  // namespace gd::platform
