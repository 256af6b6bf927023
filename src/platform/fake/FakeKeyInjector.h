// Records the keystrokes the program injects, for tests.
#pragma once

#include <functional>
#include <string>

#include "platform/KeyInjector.h"

namespace gd::platform {

class FakeKeyInjector final : public KeyInjector {
 public:
  bool sendCtrlKey(char letter) override {
    if (onKey) onKey(letter);
    if (fail) return false;
    sent += letter;
    return true;
  }
  std::string sent;  // the letters, in order
  bool fail = false;
  std::function<void(char)> onKey;  // sees each keystroke as it is sent
};

}  // namespace gd::platform
