/*
 * Builds a fixed-size password dialog whose texts come from the Language passed in. The password
 * field is upper-cased as it is typed and masked with "*", and a check box shows or hides it.
 * Login checks the typed text against the data file with MatchesPasswordDigest. On a match it
 * accepts the dialog; otherwise it shows the cached warning through the injected message-box
 * function and keeps the dialog open.
 */
#include "settings/LoginDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <exception>

#include "settings/LangQt.h"
#include "store/DataFile.h"

namespace gd {
namespace {

// The warning icon of the message box (the classic flag value).
constexpr unsigned kIconWarning = 0x30;

// Turns the text into upper case while it is typed, like an upper-case edit control.
class UpperCaseValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  // The input is rewritten in place and always reported Acceptable, so every keystroke or paste is
  // upper-cased and nothing is refused.
  State validate(QString& input, int&) const override {
    input = UpperCasePasswordText(input);
    return Acceptable;
  }
};

}  // namespace

// Each UTF-16 unit is mapped on its own, so the result always has exactly as many units as the
// input.
QString UpperCasePasswordText(const QString& text) {
  QString upper = text;
  for (QChar& c : upper) c = c.toUpper();
  return upper;
}

LoginDialog::LoginDialog(const Language& language, std::filesystem::path dataPath, MessageBoxFn showMessageBox,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      language_(language),
      dataPath_(std::move(dataPath)),
      showMessageBox_(std::move(showMessageBox)) {
  labelPassword_ = new QLabel(this);
  editPassword_ = new QLineEdit(this);
  editPassword_->setMaxLength(kMaxPasswordLength);
  editPassword_->setEchoMode(QLineEdit::Password);
  // The validator is parented to the edit, so it is destroyed with it.
  editPassword_->setValidator(new UpperCaseValidator(editPassword_));
  // The mask character is "*", whatever the style's own is.
  editPassword_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  labelPassword_->setBuddy(editPassword_);

  checkBoxShowPassword_ = new QCheckBox(this);
  btnLogin_ = new QPushButton(this);
  btnLogin_->setDefault(true);
  btnLogin_->setAutoDefault(true);
  btnCancel_ = new QPushButton(this);
  // With auto-default off, focus on Cancel does not steal Enter, which stays with Login.
  btnCancel_->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(btnLogin_, 1);
  buttons->addWidget(btnCancel_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addWidget(labelPassword_);
  layout->addWidget(editPassword_);
  layout->addWidget(checkBoxShowPassword_);
  layout->addStretch(1);
  layout->addLayout(buttons);

  connect(btnLogin_, &QPushButton::clicked, this, [this] { btnLoginClick(); });
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(checkBoxShowPassword_, &QCheckBox::toggled, this, [this] { checkBoxShowPasswordClick(); });

  // The texts must be set before setFixedSize, so that sizeHint measures the translated captions.
  loadLanguage();
  // A fixed dialog, 242 x 152 unless its texts need more.
  setFixedSize(sizeHint().expandedTo(QSize(242, 152)));
  editPassword_->setFocus();
}

void LoginDialog::loadLanguage() {
  setWindowTitle(QStringLiteral("Glyphdock"));
  labelPassword_->setText(Tr(language_, LangKey::LoginLabelPassword));
  checkBoxShowPassword_->setText(Tr(language_, LangKey::LoginCheckShowPassword));
  btnLogin_->setText(Tr(language_, LangKey::LoginButtonLogin));
  btnCancel_->setText(Tr(language_, LangKey::LoginButtonCancel));
  // The message is cached here, so a click shows it in the language loaded when loadLanguage last
  // ran.
  incorrectMsgStr_ = Tr(language_, LangKey::LoginMsgIncorrect);
}

std::u16string LoginDialog::password() const { return ToU16String(editPassword_->text()); }

void LoginDialog::btnLoginClick() {
  bool matches = false;
  try {
    matches = MatchesPasswordDigest(dataPath_, password());
  } catch (const std::exception&) {
    // The file cannot be read any more: let the reading that follows report it, with the
    // offer to start from the default data.
    matches = true;
  }
  if (matches) {
    accept();
    return;
  }
  // With no message-box function set, a wrong password only reselects the text.
  if (showMessageBox_) showMessageBox_(incorrectMsgStr_, QStringLiteral("Glyphdock"), kIconWarning);
  // Selecting everything lets the next typing replace the wrong password.
  editPassword_->selectAll();
  editPassword_->setFocus();
}

void LoginDialog::checkBoxShowPasswordClick() {
  editPassword_->setEchoMode(checkBoxShowPassword_->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

}  // namespace gd
