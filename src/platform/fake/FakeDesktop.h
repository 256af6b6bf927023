// Test doubles of the desktop and the outside-click watch: they record what the program asked
// for and let a test press the mouse "outside".
#pragma once

#include <QString>
#include <QStringList>

#include "platform/Desktop.h"
#include "platform/OutsideClickWatch.h"

class QWidget;

namespace gd::platform {

class FakeDesktop final : public Desktop {
 public:
  void beep() override { ++beeps; }
  void keepOnTop(QWidget*) override { ++raises; }
  void keepAbove(QWidget* window) override { keptAbove = window; }
  bool openUrl(const QUrl& url) override;

  int beeps = 0;
  int raises = 0;
  QWidget* keptAbove = nullptr;  // the window kept on top, if any
  QStringList opened;  // every address handed to the desktop, in order
};

class FakeOutsideClickWatch final : public OutsideClickWatch {
 public:
  void setActive(bool on) override { active_ = on; }
  bool active() const override { return active_; }
  // A press of `button`; `overOwnWindow` says whether the pointer is over one of our windows.
  void press(int button = 1, bool overOwnWindow = false) {
    if (active_ && IsWatchedButton(button) && !overOwnWindow && onOutsidePress) onOutsidePress();
  }

 private:
  bool active_ = false;
};

}  // namespace gd::platform
