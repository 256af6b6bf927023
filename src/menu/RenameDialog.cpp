/*
 * Builds a fixed-size modal name dialog and keeps it open until the name passes two checks. The
 * constructor lays out a label, a line edit, and Ok and Cancel buttons. It fills the edit with the
 * current name when a node is given. Ok is routed through accept(), which rejects an empty name
 * with a beep and a name used by a sibling with a message. Only after both checks does it call
 * QDialog::accept. NameTaken is static, so other code can run the same uniqueness test without a
 * dialog.
 */
#include "menu/RenameDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "menu/MenuSystem.h"
#include "platform/Desktop.h"
#include "store/FontPrefix.h"
#include "store/Text.h"

namespace gd::menu {

RenameDialog::RenameDialog(MenuSystem& system, Mode mode, Node* parentNode, Node* curNode)
    : sys_(system), parentNode_(parentNode), curNode_(curNode) {
  const MenuTexts& t = sys_.texts();
  setWindowTitle(mode == Mode::Rename ? t.titleRename : mode == Mode::NewMenu ? t.titleNewMenu : t.titleNewFolder);
  setObjectName(QStringLiteral("RenameDialog"));
  setFont(sys_.windowFont());
  setFixedSize(308 + 16, 98 + 16);
  auto* label = new QLabel(t.labelName, this);
  label->setGeometry(8, 8, 308, 16);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("EditName"));
  edit_->setGeometry(8, 28, 308, 24);
  auto* ok = new QPushButton(t.buttonOk, this);
  ok->setObjectName(QStringLiteral("BtnOk"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(t.buttonCancel, this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  // Cancel is pinned to the bottom-right with an 8 px margin, e.g. 324-8-80 = 236 and 114-8-25 =
  // 81. Ok is then placed 8 px to its left at x = 148, so Cancel must be positioned first.
  cancel->setGeometry(width() - 8 - 80, height() - 8 - 25, 80, 25);
  ok->setGeometry(cancel->x() - 8 - 80, cancel->y(), 80, 25);
  connect(ok, &QPushButton::clicked, this, &RenameDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &RenameDialog::reject);
  if (curNode_) {
    edit_->setText(QString::fromStdU16String(curNode_->text));
    edit_->selectAll();
    // Text items are edited in their own look: the spec starts from the default and is then passed
    // with the node to ApplyItemFont before conversion.
    if (curNode_->kind() == kind::Text) {
      FontSpec fontSpec = DefaultItemFontSpec();
      ApplyItemFont(curNode_, fontSpec);
      QFont f = ToQFont(fontSpec);
      edit_->setFont(f);
    }
  }
  edit_->setFocus();
}

QString RenameDialog::name() const { return edit_->text(); }

bool RenameDialog::NameTaken(const Node* parent, std::u16string_view name, const Node* except) {
  // With no parent there are no siblings to clash with, so every name passes.
  if (!parent) return false;
  // Skipping `except` lets a rename keep the node's own name, or change only its letter case.
  for (const auto& c : parent->children())
    if (c.get() != except && SameTextAZ(c->text, name)) return true;
  return false;
}

void RenameDialog::accept() {
  const QString n = name();
  if (n.isEmpty()) {
    edit_->setFocus();
    sys_.host().desktop.beep();
    return;
  }
  // curNode_ is null when creating, so every existing child counts as a clash.
  if (NameTaken(parentNode_, n.toStdU16String(), curNode_)) {
    sys_.showMessage(sys_.texts().nameExists, sys_.texts().information, mb::IconWarning);
    edit_->selectAll();
    edit_->setFocus();
    return;
  }
  QDialog::accept();
}

}  // namespace gd::menu
