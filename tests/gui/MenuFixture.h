// A menu system on the offscreen platform with fake desktop services, a 1920 x 1080 screen and
// a pointer position the test sets.
#pragma once

#include <QDialog>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <vector>

#include "DemoTree.h"
#include "menu/MenuSystem.h"
#include "platform/OwnWindows.h"
#include "platform/fake/FakeDesktop.h"

namespace gd::testing {

// Owns a demo tree, fake desktop services and a MenuSystem wired to them; tests change the public
// fields to steer what the callbacks report, and read the counters to see what the menus did.
struct MenuFixture {
  ItemTree tree = MakeDemoTree();
  int32_t menuBarLeft = -1;
  int32_t menuWidth = 268;
  bool autoHide = false;
  bool imagesDeleted = false;
  Node* captureTarget = nullptr;
  platform::FakeDesktop desktop;
  platform::FakeOutsideClickWatch watch;
  platform::OwnWindowRegistry own;
  QPoint cursor{10, 500};
  QSize screen{1920, 1080};
  int saves = 0;
  int settingsWrites = 0;
  std::vector<Node*> pasted;
  std::vector<std::pair<QString, unsigned>> messages;
  int messageAnswer = menu::mb::IdYes;
  QString dialogName;  // typed into the name dialog; empty: the dialog is cancelled
  int exits = 0;
  // host takes the fields declared above it by reference, so it must stay declared after them:
  // they are built before it and destroyed after it.
  menu::MenuHost host{tree, menuBarLeft, menuWidth, autoHide, imagesDeleted, captureTarget, desktop, watch, own};
  std::unique_ptr<menu::MenuSystem> menus;

  MenuFixture() {
    // The callbacks read the fields on each call, so a test can move the cursor or shrink the
    // screen between steps.
    host.cursorPos = [this] { return cursor; };
    host.screenRect = [this] { return QRect(QPoint(0, 0), screen); };
    host.writeDataFile = [this] { ++saves; };
    host.writeSettings = [this] { ++settingsWrites; };
    host.pasteItem = [this](Node* n) { pasted.push_back(n); };
    host.exit = [this] { ++exits; };
    // Each message box is recorded with its flags and answered with messageAnswer, without showing
    // anything.
    host.showMessageBox = [this](const QString& text, const QString&, unsigned flags) {
      messages.emplace_back(text, flags);
      return messageAnswer;
    };
    // No dialog is shown: an empty dialogName rejects it, otherwise the line edit named EditName,
    // if there is one, gets the name and the dialog is accepted.
    host.runModal = [this](QDialog& d) {
      if (dialogName.isEmpty()) return int(QDialog::Rejected);
      if (auto* edit = d.findChild<QLineEdit*>(QStringLiteral("EditName"))) edit->setText(dialogName);
      d.accept();
      return d.result();
    };
    // Built only after every callback is set, so it can use them from the start.
    menus = std::make_unique<menu::MenuSystem>(host);
    tree.onChanged = [this] { menus->treeChanged(); };
    menus->initToolBarMenu();
    menus->showBar();
  }
  ~MenuFixture() {
    // Cleared first so a tree change during teardown cannot reach treeChanged on a destroyed
    // MenuSystem.
    tree.onChanged = nullptr;
    menus.reset();
  }
  Node* root() const { return tree.root(); }
  Node* menuNode(int i) const { return tree.root()->child(static_cast<std::size_t>(i)); }
};

}  // namespace gd::testing
