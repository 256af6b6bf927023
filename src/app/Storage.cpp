/*
 * Works out where the program's files live and switches that place on request. The executable's
 * folder, from ExecutableFolder, goes into MakeStorageLocations, and ResolveStorageFolder then
 * picks the storage folder. It tries a write probe in the program folder first, then the
 * registry's "DataDir", then a folder under the documents folder. SetStorageFolder derives
 * Data.db, Images.db and Settings.ini from that choice. CreateFirstRunFiles and
 * ReplaceDataFileWithSeed fill those paths from the seed file. ChangeStorageFolder copies the
 * files and repoints the same StorageLocations. Every stored folder passes through Normalized, so
 * comparisons and the registry value never carry a trailing separator.
 */
#include "app/Storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "store/FileIo.h"
#include "store/SeedFile.h"

namespace gd::app {
namespace {

// Drops "." and ".." lexically and a trailing separator (but keeps "/").
fs::path Normalized(const fs::path& p) {
  // An empty path stays empty, so an unresolved storage folder is still recognisable as unset.
  if (p.empty()) return p;
  fs::path n = p.lexically_normal();
  // lexically_normal leaves "/a/b/" as "/a/b/", which has an empty filename; its parent_path gives
  // "/a/b". For "/" the relative path is empty, so the root is kept.
  if (!n.has_filename() && n.has_relative_path()) n = n.parent_path();
  return n;
}

// QFile::encodeName uses the local 8-bit file-name encoding, so the bytes match what the file
// system expects.
fs::path FromQString(const QString& s) { return fs::path(QFile::encodeName(s).toStdString()); }

// A file (not a folder) is at `path`.
bool FileExists(const fs::path& path) {
  std::error_code ec;
  // The error_code overloads turn any file-system error into a result instead of an exception.
  return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

bool EnsureFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  // create_directories also makes missing parents. Its return value is not used because it is
  // false when nothing had to be created; the is_directory check below decides.
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}

}  // namespace

fs::path ExecutableFolder() {
  std::error_code ec;
  // On Linux /proc/self/exe is the executable with links resolved. The fallbacks are Qt's
  // application folder when an application object exists, otherwise the working directory, which
  // comes back empty when it cannot be read.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.is_absolute()) return exe.parent_path();
  if (QCoreApplication::instance()) return FromQString(QCoreApplication::applicationDirPath());
  return fs::current_path(ec);
}

fs::path DocumentsFolder() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Used when Qt reports no documents location.
  if (docs.isEmpty()) docs = QDir::homePath() + QStringLiteral("/Documents");
  return Normalized(FromQString(docs));
}

StorageLocations MakeStorageLocations(const fs::path& programFolder) {
  StorageLocations loc;
  loc.programFolder = Normalized(programFolder);
  loc.defaultDbPath = loc.programFolder / "Default.db";
  loc.languagesFolder = loc.programFolder / "Languages";
  return loc;
}

bool IsFolderWritable(const fs::path& folder) {
  // The probe is created with O_TRUNC, so an existing Temp.ini is emptied and then deleted.
  const fs::path probe = folder / "Temp.ini";
  // O_NOFOLLOW: a link planted under the probe's name must not make us truncate its target.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  // Any failure to open counts as not writable: no permission, a read-only mount or a missing
  // folder.
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());  // a failed deletion does not make the folder read-only
  return true;
}

void SetStorageFolder(StorageLocations& loc, const fs::path& folder) {
  loc.storageFolder = Normalized(folder);
  loc.dataPath = loc.storageFolder / "Data.db";
  loc.imagesPath = loc.storageFolder / "Images.db";
  loc.settingsPath = loc.storageFolder / "Settings.ini";
}

bool WriteStorageFolderToRegistry(platform::UserRegistry& registry, const fs::path& folder) {
  return registry.writeString(kDataDirValue, Normalized(folder).string());
}

void ResolveStorageFolder(StorageLocations& loc, platform::UserRegistry& registry, const fs::path& documentsFolder) {
  fs::path folder;
  // The program folder is tested first, so in portable mode the registry is neither read nor
  // written.
  if (IsFolderWritable(loc.programFolder)) {
    folder = loc.programFolder;  // portable mode
  } else {
    // An empty value, or a relative one (it would follow the working directory), is no folder.
    if (const auto value = registry.readString(kDataDirValue); value && !value->empty()) {
      const fs::path recorded = Normalized(fs::path(*value));
      // A relative value such as "Data" is ignored, as is one whose folder cannot be created. The
      // documents fallback below is then used and written over the old value.
      if (recorded.is_absolute() && EnsureFolder(recorded)) folder = recorded;
    }
    if (folder.empty()) {
      folder = Normalized(documentsFolder / "Glyphdock");
      // The result of the registry write is not checked; the start goes on with the folder either
      // way.
      WriteStorageFolderToRegistry(registry, folder);
    }
  }
  // Needed mainly for the documents fallback, whose folder may not exist yet.
  EnsureFolder(folder);
  SetStorageFolder(loc, folder);
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  const fs::path x = Normalized(a);
  const fs::path y = Normalized(b);
  // The textual match is tried first because fs::equivalent reports an error when either path does
  // not exist, and an error counts as different folders.
  if (x == y) return true;
  std::error_code ec;
  const bool same = fs::equivalent(x, y, ec);
  return !ec && same;
}

bool InPortableMode(const StorageLocations& loc) {
  return !loc.storageFolder.empty() && SameFolder(loc.storageFolder, loc.programFolder);
}

FirstRunResult CreateFirstRunFiles(const StorageLocations& loc) {
  FirstRunResult result;
  auto imageFailed = [&](const std::exception& e) {
    // Only the first failure's reason is kept. A Data.db failure returns earlier, so its reason is
    // never overwritten.
    if (!result.imageFileFailed && result.error.empty()) result.error = e.what();
    result.imageFileFailed = true;
  };
  if (!FileExists(loc.dataPath)) {
    try {
      CreateDataFileFromSeed(loc.defaultDbPath, loc.dataPath);
      result.dataFileCreated = true;
    } catch (const std::exception& e) {
      result.dataFileFailed = true;
      result.error = e.what();
      return result;
    }
    try {
      // Data.db present, Images.db missing: only the block below runs. Data.db missing: Images.db
      // is emptied here. If that fails and the file is still absent, the block below tries once
      // more, and the first reason is kept.
      CreateEmptyImageFile(loc.imagesPath);
    } catch (const std::exception& e) {
      imageFailed(e);
    }
  }
  if (!FileExists(loc.imagesPath)) {
    try {
      CreateEmptyImageFile(loc.imagesPath);
    } catch (const std::exception& e) {
      imageFailed(e);
    }
  }
  return result;
}

bool ReplaceDataFileWithSeed(const StorageLocations& loc, std::string* error) {
  try {
    // Writes over the existing Data.db.
    CreateDataFileFromSeed(loc.defaultDbPath, loc.dataPath);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

StorageChangeResult ChangeStorageFolder(StorageLocations& loc, platform::UserRegistry& registry,
                                        const fs::path& newFolder, const CopyProgress& progress) {
  StorageChangeResult result;
  const fs::path target = Normalized(newFolder);
  // The default outcome is SameFolder, so nothing is copied and nothing is written to the
  // registry.
  if (SameFolder(target, loc.storageFolder)) return result;
  if (target.empty() || !target.is_absolute()) {
    result.outcome = StorageChangeResult::Outcome::KeptOldFolder;
    // The failure names Data.db as its source so the caller can list it like a copy failure.
    result.failures.push_back({loc.dataPath, target, "The new storage folder is not a full path."});
    return result;
  }

  EnsureFolder(target);  // when it cannot be made, every copy below reports why
  const CopyJob jobs[] = {
      {loc.dataPath, target / "Data.db", false},
      {loc.imagesPath, target / "Images.db", true},      // absent when it could not be created
      {loc.settingsPath, target / "Settings.ini", true}, // absent before the first save
  };
  result.failures = CopyFiles(jobs, progress);

  for (const CopyFailure& f : result.failures) {
    // A failure whose source is Settings.ini matches neither path and does not stop the change.
    if (f.source == loc.dataPath || f.source == loc.imagesPath) {
      result.outcome = StorageChangeResult::Outcome::KeptOldFolder;
      return result;
    }
  }
  SetStorageFolder(loc, target);
  // The folder is already switched at this point; a failed registry write only sets the flag.
  result.registryWriteFailed = !WriteStorageFolderToRegistry(registry, target);
  result.outcome = StorageChangeResult::Outcome::Changed;
  return result;
}

}  // namespace gd::app
