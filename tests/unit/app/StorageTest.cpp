/*
 * Checks how storage paths are chosen and filled, using a temporary root that holds a program
 * folder and a Documents folder. FakeUserRegistry counts reads and writes of DATADIR.
 * MakeStorageLocations fixes the program-folder paths. ResolveStorageFolder then picks the program
 * folder if a probe file can be created there. Otherwise it uses the folder recorded in DATADIR,
 * and failing that a Documents subfolder, which it records. CreateFirstRunFiles and
 * ReplaceDataFileWithSeed fill Data.db from the Default.db seed. ChangeStorageFolder copies the
 * three files to a new folder and reports each failure.
 */
#include "app/Storage.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "platform/fake/FakeUserRegistry.h"
#include "store/Cipher.h"
#include "store/SeedFile.h"

namespace gd::app {
namespace {

namespace fs = std::filesystem;
using platform::FakeUserRegistry;

class StorageTest : public ::testing::Test {
 protected:
  StorageTest() {
    fs::create_directories(program);
    fs::create_directories(documents);
  }
  // Makes the program folder fail the writability test even for root: a folder occupies the
  // probe file's name, so creating the file fails.
  void MakeProgramFolderReadOnly() { fs::create_directories(program / "Temp.ini"); }

  // Resolve follows the start-up order: fixed paths first, then the storage folder. Call it after
  // setting up the folder or registry state under test.
  StorageLocations Resolve() {
    StorageLocations loc = MakeStorageLocations(program);
    ResolveStorageFolder(loc, registry, documents);
    return loc;
  }

  // root is declared first so it is constructed before program and documents, whose initializers
  // use it.
  test::TempDir root;
  fs::path program = root / "program";
  fs::path documents = root / "home" / "Documents";
  FakeUserRegistry registry;
};

TEST_F(StorageTest, ProgramFolderFiles) {
  // A trailing separator on the program path is dropped. No storage folder is set until
  // ResolveStorageFolder runs.
  const StorageLocations loc = MakeStorageLocations(program / "");
  EXPECT_EQ(loc.programFolder, program);
  EXPECT_EQ(loc.defaultDbPath, program / "Default.db");
  EXPECT_EQ(loc.languagesFolder, program / "Languages");
  EXPECT_TRUE(loc.storageFolder.empty());
}

TEST_F(StorageTest, WritableProgramFolderIsTheStorageFolder) {
  // A writable program folder wins over a recorded DATADIR. The registry is neither read nor
  // written, the probe file is removed, and the recorded folder is never created.
  registry.values["DATADIR"] = (root / "elsewhere").string();
  const StorageLocations loc = Resolve();
  EXPECT_EQ(loc.storageFolder, program);
  EXPECT_EQ(loc.dataPath, program / "Data.db");
  EXPECT_EQ(loc.imagesPath, program / "Images.db");
  EXPECT_EQ(loc.settingsPath, program / "Settings.ini");
  EXPECT_TRUE(InPortableMode(loc));
  EXPECT_FALSE(fs::exists(program / "Temp.ini"));
  EXPECT_EQ(registry.reads, 0);
  EXPECT_EQ(registry.writes, 0);
  EXPECT_FALSE(fs::exists(root / "elsewhere"));
}

TEST_F(StorageTest, ProbeFileLeftFromEarlierIsNoObstacle) {
  test::WriteText(program / "Temp.ini", "old");
  EXPECT_TRUE(IsFolderWritable(program));
  EXPECT_FALSE(fs::exists(program / "Temp.ini"));
  EXPECT_FALSE(IsFolderWritable(root / "no such folder"));
}

TEST_F(StorageTest, ReadOnlyProgramFolderWithoutRegistryValueUsesDocuments) {
  MakeProgramFolderReadOnly();
  const StorageLocations loc = Resolve();
  // With no DATADIR, the default Documents subfolder is created and written to DATADIR.
  const fs::path expected = documents / "Glyphdock";
  EXPECT_EQ(loc.storageFolder, expected);
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_EQ(loc.dataPath, expected / "Data.db");
  EXPECT_EQ(registry.values["DATADIR"], expected.string());
  EXPECT_FALSE(InPortableMode(loc));
}

TEST_F(StorageTest, RecordedFolderIsCreatedAndUsedWithoutRewritingTheRegistry) {
  MakeProgramFolderReadOnly();
  const fs::path recorded = root / "data" / "deep" / "store";
  // The recorded path is created with its intermediate folders and used despite the trailing
  // slash. The registry keeps the value as it was, with no write.
  registry.values["DATADIR"] = recorded.string() + "/";
  const StorageLocations loc = Resolve();
  EXPECT_EQ(loc.storageFolder, recorded);
  EXPECT_TRUE(fs::is_directory(recorded));
  EXPECT_EQ(registry.writes, 0);
  EXPECT_EQ(registry.values["DATADIR"], recorded.string() + "/");
  EXPECT_FALSE(fs::exists(documents / "Glyphdock"));
}

TEST_F(StorageTest, UnusableRecordedFolderIsReplacedByTheDefault) {
  test::WriteText(root / "plain file", "x");
  // Each value fails a different check, and every one must give the Documents default and
  // overwrite DATADIR with it.
  const std::string unusable[] = {
      (root / "plain file" / "sub").string(),  // cannot be created under a file
      (root / "plain file").string(),          // a file, not a folder
      "",                                      // empty counts as missing
      "relative/folder",                       // would depend on the working directory
  };
  for (const std::string& value : unusable) {
    SCOPED_TRACE(value);
    MakeProgramFolderReadOnly();
    registry.values["DATADIR"] = value;
    const StorageLocations loc = Resolve();
    EXPECT_EQ(loc.storageFolder, documents / "Glyphdock");
    EXPECT_EQ(registry.values["DATADIR"], (documents / "Glyphdock").string());
  }
  // The relative value must be refused before anything is created, so no folder appears under the
  // working directory.
  EXPECT_FALSE(fs::exists("relative"));
}

class FirstRunTest : public StorageTest {
 protected:
  FirstRunTest() {
    // The seed wraps these seven bytes, including a zero, so the extracted Data.db can be compared
    // byte for byte.
    const Bytes data = {'D', 'A', 'T', 'A', 0, 1, 2};
    const Bytes seed = MakeSeedContainer(data);
    test::WriteText(program / "Default.db", std::string(seed.begin(), seed.end()));
    loc = Resolve();
  }
  StorageLocations loc;
};

TEST_F(FirstRunTest, EmptyFolderGetsDataFromSeedAndEmptyImages) {
  const FirstRunResult r = CreateFirstRunFiles(loc);
  EXPECT_TRUE(r.dataFileCreated);
  EXPECT_FALSE(r.dataFileFailed);
  EXPECT_FALSE(r.imageFileFailed);
  EXPECT_EQ(test::ReadText(loc.dataPath), std::string("DATA\0\1\2", 7));
  EXPECT_TRUE(fs::exists(loc.imagesPath));
  EXPECT_EQ(fs::file_size(loc.imagesPath), 0u);
}

TEST_F(FirstRunTest, OldImagesWithoutDataAreReplaced) {
  // An Images.db found without a Data.db is cut to zero bytes when Data.db is created.
  test::WriteText(loc.imagesPath, "records of an earlier installation");
  const FirstRunResult r = CreateFirstRunFiles(loc);
  EXPECT_TRUE(r.dataFileCreated);
  EXPECT_EQ(fs::file_size(loc.imagesPath), 0u);
}

TEST_F(FirstRunTest, ExistingFilesAreLeftAlone) {
  // When Data.db exists, dataFileCreated stays false and neither file is rewritten.
  test::WriteText(loc.dataPath, "mine");
  test::WriteText(loc.imagesPath, "pictures");
  const FirstRunResult r = CreateFirstRunFiles(loc);
  EXPECT_FALSE(r.dataFileCreated);
  EXPECT_EQ(test::ReadText(loc.dataPath), "mine");
  EXPECT_EQ(test::ReadText(loc.imagesPath), "pictures");

  // Only Images.db missing: an empty one, Data.db untouched.
  fs::remove(loc.imagesPath);
  EXPECT_FALSE(CreateFirstRunFiles(loc).imageFileFailed);
  EXPECT_EQ(test::ReadText(loc.dataPath), "mine");
  EXPECT_EQ(fs::file_size(loc.imagesPath), 0u);
}

TEST_F(FirstRunTest, FailuresAreReported) {
  // No seed file: Data.db cannot be made; nothing else is tried.
  fs::remove(loc.defaultDbPath);
  FirstRunResult r = CreateFirstRunFiles(loc);
  EXPECT_TRUE(r.dataFileFailed);
  EXPECT_FALSE(r.error.empty());
  EXPECT_FALSE(fs::exists(loc.dataPath));
  EXPECT_FALSE(fs::exists(loc.imagesPath));

  // Images.db blocked by a folder of that name: reported, Data.db still made.
  test::WriteText(loc.defaultDbPath, std::string(16, '\0'));
  fs::create_directories(loc.imagesPath);
  r = CreateFirstRunFiles(loc);
  EXPECT_FALSE(r.dataFileFailed);
  EXPECT_TRUE(r.dataFileCreated);
  EXPECT_TRUE(r.imageFileFailed);
  EXPECT_TRUE(fs::exists(loc.dataPath));
}

TEST_F(FirstRunTest, ReplacingDataKeepsImages) {
  test::WriteText(loc.dataPath, "damaged");
  test::WriteText(loc.imagesPath, "pictures");
  // The existing Data.db is overwritten with the seed's contents and Images.db is left alone.
  // Without a seed the call returns false and fills error.
  ASSERT_TRUE(ReplaceDataFileWithSeed(loc));
  EXPECT_EQ(test::ReadText(loc.dataPath), std::string("DATA\0\1\2", 7));
  EXPECT_EQ(test::ReadText(loc.imagesPath), "pictures");
  fs::remove(loc.defaultDbPath);
  std::string error;
  EXPECT_FALSE(ReplaceDataFileWithSeed(loc, &error));
  EXPECT_FALSE(error.empty());
}

class ChangeFolderTest : public StorageTest {
 protected:
  ChangeFolderTest() {
    // Resolve writes DATADIR for the Documents default. Resetting the counter lets the tests count
    // only writes made by ChangeStorageFolder.
    MakeProgramFolderReadOnly();
    loc = Resolve();
    test::WriteText(loc.dataPath, "data");
    test::WriteText(loc.imagesPath, "images");
    test::WriteText(loc.settingsPath, "[General]\r\n");
    registry.writes = 0;
  }
  StorageLocations loc;
  std::vector<std::size_t> steps;
  // Every call must report three files in total. The done counts are collected so each test can
  // check the sequence.
  CopyProgress progress = [this](std::size_t done, std::size_t total) {
    EXPECT_EQ(total, 3u);
    steps.push_back(done);
  };
};

TEST_F(ChangeFolderTest, CopiesTheFilesAndRecordsTheNewFolder) {
  const fs::path old = loc.storageFolder;
  const fs::path target = root / "new" / "place";  // created on the way
  // The target folders are created on the way, and the stale Data.db there is overwritten.
  test::WriteText(target / "Data.db", "stale");
  const StorageChangeResult r = ChangeStorageFolder(loc, registry, target, progress);
  EXPECT_EQ(r.outcome, StorageChangeResult::Outcome::Changed);
  EXPECT_TRUE(r.failures.empty());
  EXPECT_FALSE(r.registryWriteFailed);
  EXPECT_EQ(steps, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(loc.storageFolder, target);
  EXPECT_EQ(loc.dataPath, target / "Data.db");
  EXPECT_EQ(loc.imagesPath, target / "Images.db");
  EXPECT_EQ(loc.settingsPath, target / "Settings.ini");
  EXPECT_EQ(test::ReadText(target / "Data.db"), "data");
  EXPECT_EQ(test::ReadText(target / "Images.db"), "images");
  EXPECT_EQ(test::ReadText(target / "Settings.ini"), "[General]\r\n");
  EXPECT_EQ(registry.values["DATADIR"], target.string());
  // The old files stay.
  EXPECT_EQ(test::ReadText(old / "Data.db"), "data");
}

TEST_F(ChangeFolderTest, SameFolderDoesNothing) {
  fs::create_directory_symlink(loc.storageFolder, root / "link");
  // A trailing separator and a symlink both lead to the current folder. Each gives SameFolder with
  // no copy step and no registry write.
  for (const fs::path& same : {loc.storageFolder, fs::path(loc.storageFolder.string() + "/"), root / "link"}) {
    const StorageChangeResult r = ChangeStorageFolder(loc, registry, same, progress);
    EXPECT_EQ(r.outcome, StorageChangeResult::Outcome::SameFolder) << same;
  }
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(registry.writes, 0);
  // On a case-sensitive file system a name differing in case only is another folder.
  const fs::path upper = root / "home" / "Documents" / "GLYPHDOCK";
  EXPECT_EQ(ChangeStorageFolder(loc, registry, upper, progress).outcome, StorageChangeResult::Outcome::Changed);
}

TEST_F(ChangeFolderTest, FailedDataCopyKeepsTheOldFolder) {
  const fs::path old = loc.storageFolder;
  const fs::path target = root / "blocked";
  fs::create_directories(target / "Data.db");  // a folder where Data.db should go
  const StorageChangeResult r = ChangeStorageFolder(loc, registry, target, progress);
  EXPECT_EQ(r.outcome, StorageChangeResult::Outcome::KeptOldFolder);
  ASSERT_EQ(r.failures.size(), 1u);
  // All three copy steps still run, but a failed Data.db copy keeps the old folder, the paths in
  // loc and the registry unchanged. The failure names the target path.
  EXPECT_EQ(r.failures[0].target, target / "Data.db");
  EXPECT_FALSE(r.failures[0].reason.empty());
  EXPECT_EQ(steps, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(loc.storageFolder, old);
  EXPECT_EQ(loc.dataPath, old / "Data.db");
  EXPECT_EQ(registry.writes, 0);
}

TEST_F(ChangeFolderTest, FailedImageCopyKeepsTheOldFolderButSettingsDoNot) {
  const fs::path old = loc.storageFolder;
  fs::create_directories(root / "a" / "Images.db");
  // A failed Images.db copy also keeps the old folder. A failed Settings.ini copy is only listed,
  // with its source path, and the change goes ahead.
  StorageChangeResult r = ChangeStorageFolder(loc, registry, root / "a", progress);
  EXPECT_EQ(r.outcome, StorageChangeResult::Outcome::KeptOldFolder);
  EXPECT_EQ(loc.storageFolder, old);

  fs::create_directories(root / "b" / "Settings.ini");
  r = ChangeStorageFolder(loc, registry, root / "b", progress);
  EXPECT_EQ(r.outcome, StorageChangeResult::Outcome::Changed);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].source, old / "Settings.ini");
  EXPECT_EQ(loc.storageFolder, root / "b");
}

TEST_F(ChangeFolderTest, UncreatableFolderAndMissingOptionalFiles) {
  test::WriteText(root / "file", "x");
  // A folder under a plain file cannot be created, so all three copies fail, one failure each.
  StorageChangeResult r = ChangeStorageFolder(loc, registry, root / "file" / "sub", progress);
  EXPECT_EQ(r.outcome, StorageChangeResult::Outcome::KeptOldFolder);
  EXPECT_EQ(r.failures.size(), 3u);

  // Settings.ini not written yet: nothing to copy, no failure.
  fs::remove(loc.settingsPath);
  r = ChangeStorageFolder(loc, registry, root / "c", progress);
  EXPECT_EQ(r.outcome, StorageChangeResult::Outcome::Changed);
  EXPECT_TRUE(r.failures.empty());
  EXPECT_FALSE(fs::exists(root / "c" / "Settings.ini"));
}

TEST_F(ChangeFolderTest, RegistryFailureIsReported) {
  registry.failWrites = true;
  // A failed DATADIR write does not undo the change. Only registryWriteFailed reports it.
  const StorageChangeResult r = ChangeStorageFolder(loc, registry, root / "d", progress);
  EXPECT_EQ(r.outcome, StorageChangeResult::Outcome::Changed);
  EXPECT_TRUE(r.registryWriteFailed);
}

}  // namespace
}  // namespace gd::app

namespace gd::app {
namespace {

TEST(StorageFolders, ExecutableAndDocumentsFolders) {
  // ExecutableFolder must be the folder holding the running test binary.
  EXPECT_TRUE(fs::exists(ExecutableFolder() / "app_tests"));

  // The documents folder follows the user's XDG directories file.
  test::TempDir home;
  test::WriteText(home / "config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/My Papers\"\n");
  fs::create_directories(home / "My Papers");
  // setenv changes HOME and XDG_CONFIG_HOME for the whole process, so both are saved here and
  // restored afterwards. An unset XDG_CONFIG_HOME is unset again.
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string keepConfig = savedConfig ? savedConfig : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  // $HOME in user-dirs.dirs must be expanded from the HOME variable.
  EXPECT_EQ(DocumentsFolder(), home / "My Papers");
  ::setenv("HOME", savedHome.c_str(), 1);
  if (savedConfig) ::setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace gd::app
