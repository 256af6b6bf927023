// The startup sequence with a scripted host on real files in a temporary program folder.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "ShellFixtures.h"
#include "app/ModalWindows.h"
#include "store/FileIo.h"
#include "store/ImageRecord.h"

namespace gd::test {
namespace {

using app::StartupOutcome;
namespace mb = app::mb;

// These are the steps, in order, that a start reaching Running performs through the host, which
// records each name in `calls`.
const std::vector<std::string> kRunningSteps = {"initToolBarMenu", "joinClipboardChain", "startMenuWatch",
                                                "showTrayIcon",    "showBar",            "weeklyUpdateCheck",
                                                "installRightButtonHook"};

// This is the English question asked when Data.db cannot be read.
const QString kReadError = QStringLiteral(
    "Error occurred when reading the data file. Do you want to delete the data file and create an empty data file?");

std::vector<fs::path> DamagedCopies(const fs::path& folder) {
  std::vector<fs::path> found;
  // rfind with position 0 is a starts-with test on the filename.
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("Data.db.damaged-", 0) == 0) found.push_back(e.path());
  return found;
}

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() { SetUpContext(ctx, folder); }
  // A default DataFileAccess carries working file functions. ReadErrorsAreHandledLikeAFailedRead
  // calls a default one for its real reads.
  StartupOutcome run(const app::DataFileAccess& access = {}) { return app::RunStartupSequence(ctx, host, access); }

  ProgramFolder folder;
  app::AppContext ctx;
  ScriptedHost host;
};

TEST_F(StartupTest, FirstRunCreatesTheDataFilesAndShowsTheBarWithoutLogin) {
  EXPECT_EQ(run(), StartupOutcome::Running);

  // A new data file holds exactly the payload extracted from the seed file.
  const Bytes seedData = ExtractSeed(ReadWholeFile(folder.seed));
  EXPECT_EQ(ReadBytes(folder.data), std::string(seedData.begin(), seedData.end()));
  // The images file is created empty.
  ASSERT_TRUE(fs::exists(folder.images));
  EXPECT_EQ(fs::file_size(folder.images), 0u);
  EXPECT_TRUE(fs::is_directory(folder.program / "Languages"));
  EXPECT_EQ(host.loginCount, 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.calls, kRunningSteps);
  EXPECT_EQ(LoadedTexts(ctx), u"Default Texts");
  EXPECT_TRUE(ctx.running);
  // Unprotected data leaves the image store without a password.
  EXPECT_TRUE(ctx.images.password.empty());
  EXPECT_EQ(ctx.paths.storageFolder, folder.program);
  // The registry is left alone in portable mode, and no settings file is written at startup.
  EXPECT_FALSE(fs::exists(folder.settings));
}

TEST_F(StartupTest, ProtectedFileAsksForTheLoginAndUsesItsPassword) {
  folder.writeData(u"Mine", u"SECRET");
  // Each entry in host.logins is the password one login returns.
  host.logins.push_back(u"SECRET");

  EXPECT_EQ(run(), StartupOutcome::Running);
  EXPECT_EQ(host.loginCount, 1);
  EXPECT_EQ(ctx.images.password, u"SECRET");
  EXPECT_EQ(LoadedTexts(ctx), u"Mine");
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(StartupTest, TheImageStoreStateFollowsTheStorageFolderAndTheLogin) {
  folder.writeData(u"Mine", u"SECRET");
  host.logins.push_back(u"SECRET");
  // A rewrite of the image file that stopped half-way, whose records nothing refers to.
  const fs::path leftOver = ImageRewriteTempOf(folder.images);
  WriteBytes(leftOver, std::string("not an image record"));

  EXPECT_EQ(run(), StartupOutcome::Running);
  EXPECT_EQ(ctx.images.imageFile, folder.images);
  EXPECT_EQ(ctx.images.dataFile, folder.data);
  EXPECT_EQ(ctx.images.password, u"SECRET");
  EXPECT_FALSE(ctx.images.imagesDeleted);
  EXPECT_FALSE(fs::exists(leftOver));
  EXPECT_TRUE(fs::exists(folder.images));
}

TEST_F(StartupTest, CancelledLoginEndsWithoutTouchingAnything) {
  folder.writeData(u"Mine", u"SECRET");
  const std::string before = ReadBytes(folder.data);

  // No login is queued, so the host's login is cancelled.
  EXPECT_EQ(run(), StartupOutcome::LoginCancelled);
  EXPECT_EQ(host.loginCount, 1);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(ctx.running);
  EXPECT_EQ(ReadBytes(folder.data), before);
}

// Flips one byte of the encrypted payload: the header still verifies, the content does not.
void DamageContent(const fs::path& data) {
  std::string bytes = ReadBytes(data);
  // Byte size - 5 lies in the payload; XOR with 0x5A changes it.
  bytes[bytes.size() - 5] ^= 0x5A;
  WriteBytes(data, bytes);
}

TEST_F(StartupTest, DamagedFileAsksAndNoEndsLeavingTheFile) {
  folder.writeData(u"Mine");
  DamageContent(folder.data);
  const std::string damaged = ReadBytes(folder.data);
  // One queued answer: No to the read-error question.
  host.answers.push_back(mb::IdNo);

  EXPECT_EQ(run(), StartupOutcome::ReadRefused);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kReadError);
  EXPECT_EQ(host.messages[0].caption, QStringLiteral("Confirm Delete"));
  // DefButton2 makes No the default answer.
  EXPECT_EQ(host.messages[0].flags, mb::YesNo | mb::IconWarning | mb::DefButton2);
  // The file has no password, so no login is asked before the read fails.
  EXPECT_EQ(host.loginCount, 0);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(ReadBytes(folder.data), damaged);
  // No leaves the damaged file in place and makes no copy.
  EXPECT_TRUE(DamagedCopies(folder.program).empty());
}

TEST_F(StartupTest, YesKeepsTheDamagedFileAndStartsAgainOnTheDefaultData) {
  folder.writeData(u"Mine");
  DamageContent(folder.data);
  const std::string damaged = ReadBytes(folder.data);
  WriteBytes(folder.images, std::string("image records"));
  WriteBytes(folder.settings, std::string("[General]\r\nMenuWidth=300\r\n"));
  const std::string settingsBefore = ReadBytes(folder.settings);
  // Yes keeps a copy of the damaged file, recreates the data from the seed and runs again.
  host.answers.push_back(mb::IdYes);

  EXPECT_EQ(run(), StartupOutcome::Running);
  EXPECT_EQ(LoadedTexts(ctx), u"Default Texts");
  EXPECT_EQ(host.calls, kRunningSteps);
  EXPECT_EQ(host.messages.size(), 1u);

  const std::vector<fs::path> copies = DamagedCopies(folder.program);
  // Exactly one copy is made. Its name has fixed-width date and time fields and no -N suffix.
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadBytes(copies[0]), damaged);
  // Data.db.damaged-YYYYMMDD-HHMMSS
  EXPECT_EQ(copies[0].filename().string().size(), std::string("Data.db.damaged-20260101-120000").size());
  // Images.db and the settings file are untouched; the settings were read on both passes.
  EXPECT_EQ(ReadBytes(folder.images), "image records");
  EXPECT_EQ(ReadBytes(folder.settings), settingsBefore);
  // The menu width of 300 shows the settings were read again on the restart.
  EXPECT_EQ(ctx.settings.menuWidth, 300);
}

TEST_F(StartupTest, DamagedHeaderGoesThroughTheLoginToTheQuestion) {
  folder.writeData(u"Mine");
  std::string bytes = ReadBytes(folder.data);
  // Flipping the low bit of byte 20 breaks the header digest.
  bytes[20] ^= 0x01;  // inside the header: its digest no longer matches
  WriteBytes(folder.data, bytes);
  // The empty password passes the login check; the read that follows fails.
  host.logins.push_back(u"");  // the login lets the empty password through (its digest matches)
  host.answers.push_back(mb::IdNo);

  EXPECT_EQ(run(), StartupOutcome::ReadRefused);
  EXPECT_EQ(host.loginCount, 1);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kReadError);
}

// Input/output and cipher errors in either read of Data.db lead to the same question as a
// damaged file, whichever read throws.
TEST_F(StartupTest, ReadErrorsAreHandledLikeAFailedRead) {
  struct Case {
    const char* name;
    bool checkThrows;
    bool readThrows;
  };
  // One case makes the password check throw, the other the read.
  for (const Case c : {Case{"check: input/output", true, false}, Case{"read: input/output", false, true}}) {
    SCOPED_TRACE(c.name);
    ProgramFolder f;
    app::AppContext context;
    SetUpContext(context, f);
    f.writeData(u"Mine");
    ScriptedHost h;
    h.answers = {mb::IdYes};
    // `failures` is shared by both functions. The first call sees 1, throws and leaves 0, so every
    // later call passes.
    int failures = 1;  // only the first attempt fails; the restart reads the fresh file
    app::DataFileAccess access;
    app::DataFileAccess real;
    access.checkPassword = [&](const fs::path& p, std::u16string_view pw) {
      if (c.checkThrows && failures-- > 0) throw IoError(p.string() + ": Input/output error");
      return real.checkPassword(p, pw);
    };
    access.read = [&](ItemTree& t, const fs::path& p, std::u16string_view pw, const ReadDataOptions& o,
                      std::string* e) {
      // The read case throws an IoError carrying kInvalidBufferSize.
      if (c.readThrows && failures-- > 0) throw IoError(kInvalidBufferSize);
      return real.read(t, p, pw, o, e);
    };

    // Yes lets the restart read the fresh file made from the seed.
    EXPECT_EQ(app::RunStartupSequence(context, h, access), StartupOutcome::Running);
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_EQ(h.messages[0].text, kReadError);
    // In both cases no login is asked.
    EXPECT_EQ(h.loginCount, 0);
    EXPECT_EQ(LoadedTexts(context), u"Default Texts");
    EXPECT_EQ(DamagedCopies(f.program).size(), 1u);
  }
}

TEST_F(StartupTest, AFileThatCannotBeKeptIsNotReplaced) {
  folder.writeData(u"Mine");
  DamageContent(folder.data);
  const std::string damaged = ReadBytes(folder.data);
  host.answers.push_back(mb::IdYes);
  app::DataFileAccess access;
  // This replacement fails and puts its reason in `error`. The reason appears after a blank line
  // in the second message.
  access.keepDamagedCopy = [](const fs::path&, std::string* error) {
    *error = "No space left on device";
    return false;
  };

  // If the copy fails, the damaged file is not replaced and no running step is started.
  EXPECT_EQ(run(access), StartupOutcome::DamagedCopyFailed);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[1].text, QStringLiteral("Cannot create data file.\n\nNo space left on device"));
  EXPECT_EQ(host.messages[1].caption, QStringLiteral("Information"));
  EXPECT_EQ(host.messages[1].flags, mb::IconError);
  EXPECT_EQ(ReadBytes(folder.data), damaged);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(StartupTest, SeedThatCannotBeUsedEndsWithCannotCreateDataFile) {
  WriteBytes(folder.seed, std::string("not a seed file"));

  // A seed that cannot be extracted leaves no data file behind.
  EXPECT_EQ(run(), StartupOutcome::DataFileFailed);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(host.messages[0].text.startsWith(QStringLiteral("Cannot create data file.")));
  EXPECT_EQ(host.messages[0].caption, QStringLiteral("Information"));
  EXPECT_FALSE(fs::exists(folder.data));
  EXPECT_TRUE(host.calls.empty());

  // The same seed after Yes to the read-error question: the damaged file is kept, then the end.
  ProgramFolder f;
  app::AppContext context;
  SetUpContext(context, f);
  f.writeData(u"Mine");
  DamageContent(f.data);
  WriteBytes(f.seed, std::string("not a seed file"));
  ScriptedHost h;
  h.answers = {mb::IdYes};
  // After Yes, the damaged copy is kept first, and only then does the seed fail, giving two
  // messages.
  EXPECT_EQ(app::RunStartupSequence(context, h, {}), StartupOutcome::DataFileFailed);
  ASSERT_EQ(h.messages.size(), 2u);
  EXPECT_TRUE(h.messages[1].text.startsWith(QStringLiteral("Cannot create data file.")));
  EXPECT_EQ(DamagedCopies(f.program).size(), 1u);
}

TEST_F(StartupTest, MessagesFollowTheLanguageFileNamedInTheSettings) {
  // CurrentLanguage in the settings selects Languages/Test.ini before the question is asked.
  WriteBytes(folder.settings, std::string("[General]\r\nCurrentLanguage=Test\r\n"));
  // The key is the English text with its punctuation removed and its spaces turned into
  // underscores.
  WriteBytes(folder.program / "Languages" / "Test.ini",
             std::string("MainWindow\\MessageBox\\Error_occurred_when_reading_the_data_file_Do_you_want_to_delete_"
                         "the_data_file_and_create_an_empty_data_file=Kaputt?\r\n"
                         "Public\\MessageBox\\Confirm_Delete=Loeschen\r\n"));
  folder.writeData(u"Mine");
  DamageContent(folder.data);
  host.answers.push_back(mb::IdNo);

  EXPECT_EQ(run(), StartupOutcome::ReadRefused);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, QStringLiteral("Kaputt?"));
  EXPECT_EQ(host.messages[0].caption, QStringLiteral("Loeschen"));
}

TEST_F(StartupTest, DeveloperSwitchWritesTheEnglishTemplateAndBeeps) {
  // Only this exact first argument writes English.ini and beeps once.
  ctx.firstArgument = u"glyphdock-write-english-template";
  EXPECT_EQ(run(), StartupOutcome::Running);
  EXPECT_EQ(host.beeps, 1);
  const fs::path english = folder.program / "Languages" / "English.ini";
  ASSERT_TRUE(fs::exists(english));
  // The template's Login line is prefixed with ^.
  EXPECT_NE(ReadBytes(english).find("LoginWindow\\Button\\Login=^Login"), std::string::npos);
}

TEST_F(StartupTest, AnyOtherArgumentHasNoVisibleEffect) {
  // An unknown argument neither beeps nor writes a template.
  ctx.firstArgument = u"--help";
  EXPECT_EQ(run(), StartupOutcome::Running);
  EXPECT_EQ(host.beeps, 0);
  EXPECT_FALSE(fs::exists(folder.program / "Languages" / "English.ini"));
}

TEST(TemplateSwitch, MatchesOnlyThePassphrase) {
  // The match is exact and case-sensitive; the empty string and the upper-case form are refused.
  EXPECT_TRUE(app::IsTemplateSwitch(u"glyphdock-write-english-template"));
  EXPECT_FALSE(app::IsTemplateSwitch(u""));
  EXPECT_FALSE(app::IsTemplateSwitch(u"GLYPHDOCK-WRITE-ENGLISH-TEMPLATE"));
  EXPECT_FALSE(app::IsTemplateSwitch(u"C725BB62A0E98FD80D0AEF44DCDA531B"));
}

TEST(DamagedCopy, NameCarriesLocalTimeAndAvoidsTakenNames) {
  TempDir temp;
  const fs::path data = temp / "Data.db";
  // The name uses local time, so the test builds its instant from local fields through mktime.
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 7;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 3;
  // A tm_isdst of -1 lets mktime decide whether daylight time applies.
  tm.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&tm));

  // tm_mon counts from zero, so 2 becomes 03. Hour 9, minute 5 and second 3 are zero-padded to
  // 090503.
  EXPECT_EQ(app::DamagedCopyPath(data, when), temp / "Data.db.damaged-20260307-090503");
  WriteBytes(temp / "Data.db.damaged-20260307-090503", std::string("x"));
  // A taken name gets the suffix -2, then -3.
  EXPECT_EQ(app::DamagedCopyPath(data, when), temp / "Data.db.damaged-20260307-090503-2");
  WriteBytes(temp / "Data.db.damaged-20260307-090503-2", std::string("x"));
  EXPECT_EQ(app::DamagedCopyPath(data, when), temp / "Data.db.damaged-20260307-090503-3");
}

TEST(DamagedCopy, KeepsTheBytesAndReportsNothingToKeep) {
  TempDir temp;
  const fs::path data = temp / "Data.db";
  fs::path kept;
  // With no data file there is nothing to keep: the call succeeds and `kept` stays empty.
  EXPECT_TRUE(app::KeepDamagedCopy(data, std::chrono::system_clock::now(), &kept));
  EXPECT_TRUE(kept.empty());

  // The explicit length of 13 keeps the embedded NUL byte.
  WriteBytes(data, std::string("damaged\0bytes", 13));
  std::string error;
  // The copy is made in the same folder, byte for byte.
  ASSERT_TRUE(app::KeepDamagedCopy(data, std::chrono::system_clock::now(), &kept, &error)) << error;
  EXPECT_EQ(kept.parent_path(), temp.path());
  EXPECT_EQ(ReadBytes(kept), ReadBytes(data));

  // A copy that cannot be made (here: its name would be too long) is reported, never hidden.
  const fs::path longName = temp / std::string(240, 'd');
  WriteBytes(longName, std::string("x"));
  error.clear();
  // A failed copy returns false and fills `error`.
  EXPECT_FALSE(app::KeepDamagedCopy(longName, std::chrono::system_clock::now(), &kept, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace gd::test
