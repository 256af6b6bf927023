// Synthetic keystrokes into whatever application has the keyboard focus: the Ctrl+V, Ctrl+X
// and Ctrl+C that paste into it or make it cut or copy its selection.
#pragma once

#include <memory>

namespace gd::platform {

class KeyInjector {
 public:
  virtual ~KeyInjector() = default;

  // SendCtrlKey: Ctrl + `letter` ('V', 'X' or 'C'), as four key events - Ctrl down, the letter
  // down, the letter up, Ctrl up. Modifiers the user still holds (Shift, Alt, Super, AltGr) are
  // let go for the keystroke and pressed again afterwards, so the target sees exactly
  // Ctrl+letter. The program's own windows must be hidden before; the injection starts only
  // once the display has processed that. False when nothing could be injected.
  virtual bool sendCtrlKey(char letter) = 0;
};

// XTest on a connection of its own; an injector that does nothing (and returns false) when the
// program does not run on an X display or the display lacks the XTest extension.
std::unique_ptr<KeyInjector> CreateKeyInjector();

}  // namespace gd::platform
