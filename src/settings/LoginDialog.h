// The login dialog, shown at startup when Data.db is protected by a password. The password box
// turns what is typed into upper case, takes at most 16 characters and masks them with "*"
// unless "Show Password" is checked. Login closes the dialog only with a password whose digest
// matches the one stored in Data.db; otherwise "The password you entered is incorrect." and the
// typed text is selected for another try (there is no limit on attempts). Cancel ends the program.
#pragma once

#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gd {

class Language;

class LoginDialog : public QDialog {
 public:
  // ShowMessageBox(text, caption, flags) of the program.
  using MessageBoxFn = std::function<int(const QString& text, const QString& caption, unsigned flags)>;

  static constexpr int kMaxPasswordLength = 16;

  LoginDialog(const Language& language, std::filesystem::path dataPath, MessageBoxFn showMessageBox,
              QWidget* parent = nullptr);

  // Fills the texts of the dialog.
  void loadLanguage();
  // The password as typed (upper case).
  std::u16string password() const;

  // The handlers of the two controls.
  void btnLoginClick();
  void checkBoxShowPasswordClick();

  QLineEdit* passwordEdit() const { return editPassword_; }
  QCheckBox* showPasswordBox() const { return checkBoxShowPassword_; }
  QPushButton* loginButton() const { return btnLogin_; }
  QPushButton* cancelButton() const { return btnCancel_; }

 private:
  const Language& language_;
  std::filesystem::path dataPath_;
  MessageBoxFn showMessageBox_;
  QString incorrectMsgStr_;
  QLabel* labelPassword_;
  QLineEdit* editPassword_;
  QCheckBox* checkBoxShowPassword_;
  QPushButton* btnLogin_;
  QPushButton* btnCancel_;
};

// Upper-cases every character as it is typed or pasted, one for one (so the length limit holds).
QString UpperCasePasswordText(const QString& text);

}  // namespace gd
