// The small name dialog behind New Menu, New Folder and Rename on the live tree: a name box
// with Ok and Cancel; an empty name beeps, a name that a sibling already has (letter case of
// A-Z ignored) is refused with a message.
#pragma once

#include <QDialog>

#include <string_view>

#include "store/ItemTree.h"

class QLineEdit;
class QLabel;
class QPushButton;

namespace gd::menu {

class MenuSystem;

class RenameDialog : public QDialog {
 public:
  enum class Mode { Rename, NewMenu, NewFolder };
  // `parentNode`: the node under which the name must be unique; `curNode`: the node being
  // renamed (none when creating).
  RenameDialog(MenuSystem& system, Mode mode, Node* parentNode, Node* curNode);

  QString name() const;
  QLineEdit* nameEdit() const { return edit_; }
  void accept() override;

  // Whether a child of `parent` other than `except` is called `name` (A-Z case ignored).
  static bool NameTaken(const Node* parent, std::u16string_view name, const Node* except);

 private:
  MenuSystem& sys_;
  Node* parentNode_;
  Node* curNode_;
  QLineEdit* edit_;
};

}  // namespace gd::menu
