// Where the program's files live.
//
// The program folder (the executable's folder) holds the read-only resources: the seed file
// Default.db and the Languages folder. The user's data lives in the storage folder: Data.db,
// Images.db and Settings.ini. When the program may write into its own folder, that folder is
// the storage folder (portable mode) and the per-user registry is neither read nor written.
// Otherwise the storage folder is the one recorded in the registry value "DataDir", by default
// <documents>/Glyphdock.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UserRegistry.h"
#include "store/FileCopy.h"

namespace gd::app {

namespace fs = std::filesystem;

// Registry value naming the storage folder outside portable mode.
inline constexpr std::string_view kDataDirValue = "DataDir";

struct StorageLocations {
  fs::path programFolder;    // the executable's folder
  fs::path defaultDbPath;    // programFolder/Default.db, the seed file
  fs::path languagesFolder;  // programFolder/Languages
  fs::path storageFolder;    // empty until resolved; never ends in a separator
  fs::path dataPath;         // storageFolder/Data.db
  fs::path imagesPath;       // storageFolder/Images.db
  fs::path settingsPath;     // storageFolder/Settings.ini
};

// The real folder of the running executable (/proc/self/exe resolved).
fs::path ExecutableFolder();
// The user's documents folder (XDG documents directory; ~/Documents when none is configured).
fs::path DocumentsFolder();

// Locations of the program folder's files; the storage folder is still unset.
StorageLocations MakeStorageLocations(const fs::path& programFolder);

// Writability test: creates the empty file "Temp.ini" in `folder` and deletes it again. The
// folder counts as writable when the creation succeeded, even if the deletion fails.
bool IsFolderWritable(const fs::path& folder);

// Decides the storage folder and sets the three data-file paths:
//  1. program folder writable: it is the storage folder; the registry is left alone;
//  2. else the registry's "DataDir", when it is set (not empty, an absolute path) and names a
//     folder that exists or can be created (with missing parents);
//  3. else documentsFolder/Glyphdock, which is written to "DataDir".
// Finally the storage folder is created when missing. A folder that cannot be created is not
// reported here: creating Data.db in it fails next, and that is reported.
void ResolveStorageFolder(StorageLocations& locations, platform::UserRegistry& registry,
                          const fs::path& documentsFolder);

// Makes `folder` the storage folder and points the three data-file paths into it.
void SetStorageFolder(StorageLocations& locations, const fs::path& folder);

// Writes "DataDir" (creating the registry store when needed). False on failure.
bool WriteStorageFolderToRegistry(platform::UserRegistry& registry, const fs::path& folder);

// True when the two paths name the same folder: the same path once trailing separators are
// dropped, or the same directory on disk (a link, or a case-insensitive file system).
bool SameFolder(const fs::path& a, const fs::path& b);

// Portable mode: the storage folder is the program folder. The settings window then shows the
// program folder as the storage place and does not offer a change.
bool InPortableMode(const StorageLocations& locations);

// Outcome of creating the data files on a first run.
struct FirstRunResult {
  bool dataFileCreated = false;   // Data.db was missing and was made from the seed file
  bool dataFileFailed = false;    // Data.db could not be made: "Cannot create data file." and end
  bool imageFileFailed = false;   // Images.db could not be made: "Cannot create image file." and go on
  std::string error;              // the system's reason for the first failure
};

// Creates missing data files. Data.db missing: it is made from the seed file, and Images.db is
// then replaced by an empty file (image records left from an earlier installation belong to no
// item of the new data). Images.db missing: it is created empty. After a Data.db failure
// nothing else is tried.
FirstRunResult CreateFirstRunFiles(const StorageLocations& locations);

// Replaces Data.db by the default data of the seed file, leaving Images.db alone (the answer
// Yes to the question after an unreadable data file). False, with the reason, on failure.
bool ReplaceDataFileWithSeed(const StorageLocations& locations, std::string* error = nullptr);

struct StorageChangeResult {
  enum class Outcome {
    SameFolder,    // the new folder is the current one: nothing was done
    Changed,       // the files were copied and the new folder is the storage folder
    KeptOldFolder  // Data.db or Images.db could not be copied: the old folder stays in use
  };
  Outcome outcome = Outcome::SameFolder;
  // Every file that could not be copied, for the user. A failure of Settings.ini alone does not
  // stop the change: the settings are written into the new folder right after it.
  std::vector<CopyFailure> failures;
  // The new folder is in use but could not be recorded as "DataDir": the next start will not
  // find it.
  bool registryWriteFailed = false;
};

// Moves the storage to `newFolder` unless SameFolder says it is the current one: creates the
// folder when missing, copies Data.db, Images.db and Settings.ini into it (overwriting, each
// through a temporary file), calling `progress` after each of the three files, then makes it
// the storage folder and writes "DataDir". The old files stay where they are. The change only
// happens when the collection arrived complete: if Data.db, or an existing Images.db, could not
// be copied, the old folder stays the storage folder, so the program never goes on with an
// empty or picture-less copy of the data.
StorageChangeResult ChangeStorageFolder(StorageLocations& locations, platform::UserRegistry& registry,
                                        const fs::path& newFolder, const CopyProgress& progress = {});

}  // namespace gd::app
