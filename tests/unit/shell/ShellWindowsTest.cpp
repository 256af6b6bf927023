// The shell's windows on the offscreen platform: login dialog, progress window, message boxes and
// modal dialogs with their counters, the missing-seed question, and the program's startup.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "ShellFixtures.h"
#include "app/Application.h"
#include "app/ModalWindows.h"
#include "app/PasteLink.h"
#include "menu/MenuHost.h"
#include "menu/MenuSystem.h"
#include "settings/LangQt.h"
#include "settings/LoginDialog.h"
#include "settings/ProgressWindow.h"
#include "store/ImageStore.h"

namespace gd::test {
namespace {

namespace mb = app::mb;

// Runs `act` on the modal window as soon as one is open (from inside its event loop).
void WhenModal(std::function<void(QWidget*)> act) {
  // The timer has no parent, so it outlives this call. It polls from whatever event loop is
  // running and deletes itself through deleteLater once it has found a modal widget. Call this
  // before the exec() or message box call; the check only runs once that window's own loop spins.
  auto* timer = new QTimer;
  // A 5 ms poll keeps the delay between the window opening and `act` running short.
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      // Stopping before `act` runs means a modal window that `act` itself opens, such as a warning
      // box, does not trigger `act` a second time.
      timer->stop();
      timer->deleteLater();
      act(w);
    }
  });
  // Starting the timer does nothing until an event loop runs, so `act` cannot fire before the
  // modal window exists.
  timer->start();
}

// ---- login dialog ------------------------------------------------------------------------------

class LoginTest : public ::testing::Test {
 protected:
  LoginTest() {
    // Every login test starts from a data file holding SmallTree that is protected by the password
    // ABC. The tests type it in lower case as abc.
    WriteBytes(data, BuildDataFile(SmallTree(), u"ABC"));
  }
  LoginDialog makeDialog() {
    // The message callback records each message and answers Ok. The dialog never opens a real box,
    // and tests can count its warnings through `messages`.
    return LoginDialog(language, data, [this](const QString& text, const QString& caption, unsigned flags) {
      messages.push_back({text, caption, flags});
      return mb::IdOk;
    });
  }

  // The members are initialised in declaration order, and `data` is built from `temp`, so `temp`
  // must stay declared first.
  TempDir temp;
  fs::path data = temp / "Data.db";
  Language language;
  std::vector<Message> messages;
};

TEST_F(LoginTest, TypingIsUpperCaseLimitedTo16AndMaskedWithStars) {
  // An empty message callback is enough here because the login button is never clicked.
  LoginDialog dialog(language, data, {});
  QLineEdit* edit = dialog.passwordEdit();
  // keyClicks sends real key events, so this checks the conversion the edit applies while typing.
  QTest::keyClicks(edit, "abc");
  EXPECT_EQ(edit->text(), QStringLiteral("ABC"));
  // The display text masks each character with one star, while text() keeps the real characters.
  EXPECT_EQ(edit->displayText(), QStringLiteral("***"));

  dialog.showPasswordBox()->setChecked(true);
  EXPECT_EQ(edit->displayText(), QStringLiteral("ABC"));
  dialog.showPasswordBox()->setChecked(false);
  EXPECT_EQ(edit->displayText(), QStringLiteral("***"));

  edit->clear();
  // Of the 26 letters typed, only the first 16 (A to P) are kept.
  QTest::keyClicks(edit, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(edit->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
  edit->clear();
  // insert() bypasses key events in the way a paste does. Upper-casing still applies, including to
  // a non-ASCII letter.
  edit->insert(QStringLiteral("pasted é"));
  EXPECT_EQ(edit->text(), QStringLiteral("PASTED É"));
}

TEST_F(LoginTest, WrongPasswordWarnsAndKeepsTheDialogOpenWithTheTextSelected) {
  LoginDialog dialog = makeDialog();
  dialog.show();
  // The text abd becomes ABD, which differs from the password ABC in its last letter.
  QTest::keyClicks(dialog.passwordEdit(), "abd");
  dialog.loginButton()->click();

  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QStringLiteral("The password you entered is incorrect."));
  EXPECT_EQ(messages[0].caption, QStringLiteral("Glyphdock"));
  EXPECT_EQ(messages[0].flags, mb::IconWarning);
  EXPECT_TRUE(dialog.isVisible());
  // result() stays Rejected because the dialog was never accepted. A wrong password only warns.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // The whole wrong text is selected, so the next typing replaces it.
  EXPECT_EQ(dialog.passwordEdit()->selectedText(), QStringLiteral("ABD"));

  // Lower case typing of the right password works: the box made it upper case.
  dialog.passwordEdit()->clear();
  QTest::keyClicks(dialog.passwordEdit(), "abc");
  dialog.loginButton()->click();
  // The count is still one: a correct login adds no message.
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.password(), u"ABC");
}

TEST_F(LoginTest, EnterLogsInAndCancelRejects) {
  {
    // exec() runs the dialog's own event loop. The typing and the Return key happen inside that
    // loop, through WhenModal.
    LoginDialog dialog = makeDialog();
    WhenModal([](QWidget* w) {
      auto* d = static_cast<LoginDialog*>(w);
      QTest::keyClicks(d->passwordEdit(), "abc");
      // Return triggers the login just as the login button does.
      QTest::keyClick(d->passwordEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  }
  {
    LoginDialog dialog = makeDialog();
    WhenModal([](QWidget* w) { static_cast<LoginDialog*>(w)->cancelButton()->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  }
  // Neither logging in nor cancelling produces a warning.
  EXPECT_TRUE(messages.empty());
}

TEST_F(LoginTest, TextsComeFromTheLanguage) {
  // Language lines are key=value, with backslash-separated keys, written as raw strings so the
  // backslashes stay literal. The title and Cancel have no entry here, so they keep their English
  // texts.
  language.list().setLines({uR"(LoginWindow\Button\Login=Anmelden)", uR"(LoginWindow\CheckBox\ShowPassword=Zeigen)",
                            uR"(LoginWindow\MessageBox\The_password_you_entered_is_incorrect=Falsch)"});
  LoginDialog dialog = makeDialog();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Glyphdock"));
  EXPECT_EQ(dialog.loginButton()->text(), QStringLiteral("Anmelden"));
  EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(dialog.showPasswordBox()->text(), QStringLiteral("Zeigen"));
  // The password box is empty, so this login fails and shows the translated warning.
  dialog.loginButton()->click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QStringLiteral("Falsch"));
}

// ---- progress window -----------------------------------------------------------------------------

TEST(ProgressWindowTest, StaysOnTopWithoutCloseButtonAndFollowsTheLanguage) {
  Language language;
  ProgressWindow progress(language);
  EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
  // The window has a fixed size of 354 by 92.
  EXPECT_EQ(progress.size(), QSize(354, 92));
  EXPECT_EQ(progress.windowTitle(), QStringLiteral("Progress"));
  // labelText looks a text up by LangKey. With an empty language list it returns the English
  // default.
  EXPECT_EQ(progress.labelText(LangKey::ProgressCopyingFiles), QStringLiteral("Copying files..."));

  language.list().setLines({uR"(ProgressWindow\Title\Progress=Fortschritt)"});
  // The list was changed directly here, so the window only picks up the new title when
  // loadLanguage is called.
  progress.loadLanguage();
  EXPECT_EQ(progress.windowTitle(), QStringLiteral("Fortschritt"));
}

TEST(ProgressWindowTest, BeginMoveEnd) {
  Language language;
  ProgressWindow progress(language);
  // A null owner is accepted.
  progress.centreOver(nullptr);
  // begin shows the window with a range from 0 to the given count and the given label.
  progress.begin(9, progress.labelText(LangKey::ProgressExporting));
  EXPECT_TRUE(progress.isVisible());
  EXPECT_EQ(progress.minimum(), 0);
  EXPECT_EQ(progress.maximum(), 9);
  EXPECT_EQ(progress.label(), QStringLiteral("Exporting..."));

  progress.setPosition(5);
  EXPECT_EQ(progress.position(), 5);
  // positionCallback returns a callable that moves the bar just as setPosition does.
  progress.positionCallback()(7);
  EXPECT_EQ(progress.position(), 7);

  // The user cannot close it.
  progress.close();
  // close() is ignored while work is running; only end() hides the window.
  EXPECT_TRUE(progress.isVisible());
  progress.end();
  EXPECT_FALSE(progress.isVisible());

  // Sizes beyond int are scaled.
  progress.begin(int64_t{5} << 32, QString());
  // 5 << 32 is about 21.5 billion and does not fit in an int, so the range is scaled down. Half of
  // it, 5 << 31, lands within 2 of half the scaled maximum because of rounding.
  progress.setPosition(int64_t{5} << 31);
  EXPECT_GT(progress.maximum(), 0);
  EXPECT_NEAR(progress.position(), progress.maximum() / 2, 2);
  // The full count maps exactly onto the maximum, with no rounding gap left.
  progress.setPosition(int64_t{5} << 32);
  EXPECT_EQ(progress.position(), progress.maximum());
  progress.end();
}

TEST(ProgressWindowTest, DrivenByTheStoresProgressEvents) {
  Language language;
  language.list().setLines({uR"(ProgressWindow\Label\Deleting_images=Bilder loeschen)"});
  ProgressWindow progress(language);
  // callback() gives the ProgressFn the store reports through. A ProgressScope begins the window
  // with a label key and a count when it is constructed, and ends it when it is destroyed.
  const ProgressFn fn = progress.callback();
  {
    // The DeletingImages label comes from the list set before the window was built.
    ProgressScope scope(fn, progress::DeletingImages, 40);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.label(), QStringLiteral("Bilder loeschen"));
    EXPECT_EQ(progress.maximum(), 40);
    scope.move(12);
    EXPECT_EQ(progress.position(), 12);
  }
  // The scope's destructor ends the window, so unwinding after an error hides it too.
  EXPECT_FALSE(progress.isVisible());  // also when the work ends with an error
}

TEST(ProgressWindowTest, StaysAboveAModalDialogThatStartedTheWork) {
  Language language;
  ProgressWindow progress(language);
  QDialog owner;
  owner.resize(400, 300);
  bool visibleInside = false;
  WhenModal([&](QWidget* w) {
    // centreOver must come before begin, because the position is computed from the owner's frame.
    progress.centreOver(w);
    progress.begin(3, QString());
    visibleInside = progress.isVisible() && (progress.windowFlags() & Qt::WindowStaysOnTopHint);
    // The inner `owner` shadows the dialog and holds its frame geometry. For a 400-wide frame the
    // horizontal offset is (400 - 354) / 2 = 23.
    const QRect owner = w->frameGeometry();
    EXPECT_EQ(progress.pos(), QPoint(owner.left() + (owner.width() - progress.width()) / 2,
                                     owner.top() + (owner.height() - progress.height()) / 2));
    // The window is ended before accept(), so it is hidden before the owner's loop returns.
    progress.end();
    static_cast<QDialog*>(w)->accept();
  });
  owner.exec();
  // The check is recorded inside the loop but asserted after exec() returns.
  EXPECT_TRUE(visibleInside);
}

// ---- message boxes and modal dialogs ------------------------------------------------------------

TEST(ModalWindows, MessageBoxCountsWhileOpenAndMapsTheAnswer) {
  // Each case gives the flags, the button to press, the expected answer id and the button expected
  // to be the default.
  struct Case {
    unsigned flags;
    const char* press;  // button text to click, or nullptr for Escape
    int expected;
    QMessageBox::StandardButton defaultButton;
  };
  // DefButton2 makes No the default of a Yes/No box, and Escape on that box answers No. A box with
  // only Ok answers Ok to Escape, and Ok/Cancel answers Cancel.
  const Case cases[] = {
      {mb::YesNo | mb::IconWarning | mb::DefButton2, "&Yes", mb::IdYes, QMessageBox::No},
      {mb::YesNo | mb::IconWarning | mb::DefButton2, nullptr, mb::IdNo, QMessageBox::No},
      {mb::YesNo | mb::IconQuestion, "&No", mb::IdNo, QMessageBox::Yes},
      {mb::IconError, nullptr, mb::IdOk, QMessageBox::Ok},
      {mb::OkCancel, nullptr, mb::IdCancel, QMessageBox::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // ShowMessageBox raises the counter behind this pointer while the box is open and lowers it
    // again afterwards.
    int count = 0;
    int countInside = -1;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      // The counter is copied while the box is open, to show it was exactly 1 at that point.
      countInside = count;
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Caption"));
      EXPECT_EQ(box->text(), QStringLiteral("Text"));
      EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton));
      if (c.press) {
        // Buttons are matched by their text, including the & mnemonic marker.
        for (QAbstractButton* b : box->buttons())
          if (b->text() == QLatin1String(c.press)) b->click();
      } else {
        QTest::keyClick(box, Qt::Key_Escape);
      }
    });
    // The answer comes back as an mb id, not as a QMessageBox button.
    EXPECT_EQ(app::ShowMessageBox(QStringLiteral("Text"), QStringLiteral("Caption"), c.flags, &count), c.expected);
    EXPECT_EQ(countInside, 1);
    EXPECT_EQ(count, 0);
  }
}

TEST(ModalWindows, RunModalWindowCountsAndCentres) {
  // RunModalWindow counts open modal windows in ctx.modalWindowCount.
  app::AppContext ctx;
  QDialog dialog;
  dialog.resize(200, 100);
  int countInside = -1;
  WhenModal([&](QWidget* w) {
    countInside = ctx.modalWindowCount;
    static_cast<QDialog*>(w)->accept();
  });
  EXPECT_EQ(app::RunModalWindow(ctx, dialog), QDialog::Accepted);
  EXPECT_EQ(countInside, 1);
  EXPECT_EQ(ctx.modalWindowCount, 0);
  // modalUiOpen() is false again once the counter is back to zero.
  EXPECT_FALSE(ctx.modalUiOpen());
}

// ---- before any window: the seed file -------------------------------------------------------------

TEST(SeedFile, MissingSeedAsksInEnglishAndYesOpensTheDownloadPage) {
  TempDir temp;
  const fs::path seed = temp / "Default.db";
  // Each answer gets a fresh fake desktop and a fresh message list.
  for (const int answer : {mb::IdYes, mb::IdNo}) {
    platform::FakeDesktop desktop;
    std::vector<Message> asked;
    // SeedFileMissing returns true when the file is absent and asks through the given callback. It
    // takes no Language, so the question is always in English.
    const bool missing = app::SeedFileMissing(seed, desktop, [&](const QString& t, const QString& c, unsigned f) {
      asked.push_back({t, c, f});
      return answer;
    });
    EXPECT_TRUE(missing);
    ASSERT_EQ(asked.size(), 1u);
    // The message quotes the full path of the missing file.
    EXPECT_EQ(asked[0].text, QStringLiteral("Cannot find the file \"") + QString::fromStdString(seed.string()) +
                                 QStringLiteral("\". The program can not run. Please redownload and reinstall."));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Glyphdock"));
    EXPECT_EQ(asked[0].flags, mb::IconWarning | mb::YesNo);
    if (answer == mb::IdYes) {
      ASSERT_EQ(desktop.opened.size(), 1);
      // Only Yes opens the download page, through the desktop's open call.
      EXPECT_EQ(desktop.opened[0], app::DownloadPageAddress());
      EXPECT_TRUE(desktop.opened[0].startsWith(QStringLiteral("https://")));
    } else {
      EXPECT_TRUE(desktop.opened.isEmpty());
    }
    // Checking for the seed never creates a data file.
    EXPECT_FALSE(fs::exists(temp / "Data.db"));
  }

  // Any existing file counts as present; its content is not examined here.
  WriteBytes(seed, std::string("seed"));
  platform::FakeDesktop desktop;
  int asked = 0;
  EXPECT_FALSE(app::SeedFileMissing(seed, desktop, [&](const QString&, const QString&, unsigned) {
    ++asked;
    return mb::IdYes;
  }));
  EXPECT_EQ(asked, 0);
}

// ---- the program: windows, startup, closing ---------------------------------------------------------

TEST(ApplicationTest, StartsShowsTheBarAndSavesTheSettingsWhenClosed) {
  ProgramFolder folder;
  app::AppContext ctx;
  SetUpContext(ctx, folder);
  app::Application application(ctx);
  // The menus and the progress window exist once createWindows has run, but the bar only appears
  // after startup.
  application.createWindows();
  ASSERT_NE(application.menus(), nullptr);
  ASSERT_NE(application.progress(), nullptr);
  EXPECT_FALSE(application.progress()->isVisible());

  // On a first run, startup creates the data file but writes no settings file.
  EXPECT_EQ(application.startup(), app::StartupOutcome::Running);
  ASSERT_NE(application.menus()->barWindow(), nullptr);
  EXPECT_TRUE(application.menus()->barWindow()->isVisible());
  EXPECT_TRUE(fs::exists(folder.data));
  EXPECT_FALSE(fs::exists(folder.settings));

  // The progress window follows the language loaded at startup.
  EXPECT_EQ(application.progress()->windowTitle(), QStringLiteral("Progress"));
  WriteBytes(folder.program / "Languages" / "Test.ini", std::string("ProgressWindow\\Title\\Progress=Fortschritt\r\n"));
  // Loading a language file through ctx.language updates the progress window without a
  // loadLanguage call.
  ctx.language.LoadLanguageFile(folder.program / "Languages", u"Test");
  EXPECT_EQ(application.progress()->windowTitle(), QStringLiteral("Fortschritt"));

  // A pending delayed save runs when the program closes, and the settings are written.
  ctx.tree.root()->child(2)->text = u"Edited";
  // restartSaveTimer leaves a delayed save pending. closeQuery has to flush it and then write the
  // settings.
  application.menus()->restartSaveTimer();
  application.closeQuery();
  EXPECT_TRUE(fs::exists(folder.settings));
  EXPECT_FALSE(application.menus()->savePending());
  ItemTree reread;
  // The first-run data has no password, so it is read back with an empty one.
  ASSERT_TRUE(ReadDataFile(reread, folder.data, u""));
  EXPECT_EQ(reread.root()->child(2)->text, u"Edited");
}

TEST(ApplicationTest, TheSessionsSaveRequestDoesNotCountAsClosing) {
  ProgramFolder folder;
  app::AppContext ctx;
  SetUpContext(ctx, folder);
  app::Application application(ctx);
  application.createWindows();
  ASSERT_EQ(application.startup(), app::StartupOutcome::Running);
  // Each call rereads the data file from disk.
  auto savedTexts = [&] {
    ItemTree reread;
    EXPECT_TRUE(ReadDataFile(reread, folder.data, u""));
    return reread.root()->child(2)->text;
  };

  // The session manager asks for the data before a logout: a pending edit and the settings.
  ctx.tree.root()->child(2)->text = u"Before logout";
  application.menus()->restartSaveTimer();
  // commitData saves the pending edit and the settings without ending the program.
  application.commitData();
  EXPECT_FALSE(application.menus()->savePending());
  EXPECT_EQ(savedTexts(), u"Before logout");
  EXPECT_TRUE(fs::exists(folder.settings));

  // The logout was cancelled and the user goes on; closing for real still saves.
  ctx.tree.root()->child(2)->text = u"After the cancelled logout";
  application.menus()->restartSaveTimer();
  // A second commitData must not mark the program as closed, so the closeQuery that follows still
  // saves the last edit.
  application.commitData();
  ctx.tree.root()->child(2)->text = u"At the real end";
  application.menus()->restartSaveTimer();
  // Only the edit made after the second commitData reaches the file here.
  application.closeQuery();
  EXPECT_EQ(savedTexts(), u"At the real end");
}

TEST(ApplicationTest, MenusPasteAndExitShareTheOneImageStoreState) {
  ProgramFolder folder;
  folder.writeData(u"Mine", u"SECRET");
  app::AppContext ctx;
  SetUpContext(ctx, folder);
  app::Application application(ctx);
  application.createWindows();
  WhenModal([](QWidget* w) {
    // The login dialog's first line edit receives the password, and the dialog is accepted
    // directly.
    w->findChild<QLineEdit*>()->setText(QStringLiteral("SECRET"));
    static_cast<QDialog*>(w)->accept();
  });
  ASSERT_EQ(application.startup(), app::StartupOutcome::Running);
  EXPECT_EQ(ctx.images.password, u"SECRET");
  menu::MenuHost* host = application.menus()->menuHost();
  ASSERT_NE(host, nullptr);
  // The menu host points at the same ImageStore and refers to its imagesDeleted flag, so a delete
  // made through the menus is visible to Exit.
  EXPECT_EQ(host->imageStore, &ctx.images);
  EXPECT_EQ(&host->imagesDeleted, &ctx.images.imagesDeleted);
  EXPECT_TRUE(ctx.images.progress);

  // A picture deleted through the menus leaves its record for Exit's compaction, which writes
  // both files under the login's password.
  PixelBuffer pixels(64, 48);
  // The 64 by 48 buffer has every byte set to 200.
  std::fill(pixels.rgba.begin(), pixels.rgba.end(), uint8_t{200});
  // Adding the picture writes its record into the images file, which therefore grows past zero
  // bytes.
  Node* picture = AddImageItemFromPixels(ctx.tree, ctx.tree.root()->child(2), pixels, 0, ctx.images);
  ASSERT_NE(picture, nullptr);
  EXPECT_GT(fs::file_size(folder.images), 0u);
  // Deleting through the menus only sets imagesDeleted; the record stays in the file.
  application.menus()->menuSystem()->deleteItemTree(picture);
  EXPECT_TRUE(ctx.images.imagesDeleted);
  // Exit compacts the images file. Only the deleted picture was in it, so the file shrinks to 0
  // bytes and the flag is cleared.
  application.paste()->exit();
  EXPECT_FALSE(ctx.images.imagesDeleted);
  EXPECT_EQ(fs::file_size(folder.images), 0u);
  EXPECT_FALSE(application.progress()->isVisible());
  ItemTree reread;
  // The data file is still readable with the password from the login.
  EXPECT_TRUE(ReadDataFile(reread, folder.data, u"SECRET"));
}

TEST(ApplicationTest, ClosingBeforeTheDataIsReadWritesNothing) {
  ProgramFolder folder;
  folder.writeData(u"Mine", u"SECRET");
  const std::string before = ReadBytes(folder.data);
  app::AppContext ctx;
  SetUpContext(ctx, folder);
  app::Application application(ctx);
  application.createWindows();
  WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });  // cancel the login
  // A cancelled login ends startup and leaves the modal counter back at zero.
  EXPECT_EQ(application.startup(), app::StartupOutcome::LoginCancelled);
  EXPECT_EQ(ctx.modalWindowCount, 0);
  // Nothing was read, so closing writes neither the data file nor the settings file.
  application.closeQuery();
  EXPECT_EQ(ReadBytes(folder.data), before);
  EXPECT_FALSE(fs::exists(folder.settings));
}

}  // namespace
}  // namespace gd::test

int main(int argc, char** argv) {
  // The offscreen platform is set only when none is chosen, so a caller can still pick another
  // one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication removes the Qt arguments it knows before gtest parses the rest.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
