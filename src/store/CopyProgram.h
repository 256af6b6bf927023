// Copying the data files, alone or together with the program, into another folder: for
// "Export All Data and Program" (a portable copy) and for moving the storage folder.
#pragma once

#include <filesystem>
#include <vector>

#include "store/FileCopy.h"
#include "store/ImageStoreState.h"

namespace gd {

struct ProgramAndDataFiles {
  std::filesystem::path programFile;   // the running program
  std::filesystem::path seedFile;      // Default.db next to the program
  std::filesystem::path languagesDir;  // Languages folder next to the program
  std::filesystem::path dataFile;      // Data.db
  std::filesystem::path imageFile;     // Images.db
  std::filesystem::path settingsFile;  // Settings.ini
};

enum class CopyForm {
  ProgramAndData,  // program, Default.db, the three data files, Languages/*.ini; label "Exporting files..."
  DataFilesOnly,   // Data.db, Images.db, Settings.ini; label "Copying files..."
};

// Copies into `folder`, each file under its own name, replacing files of that name only once
// the copy is complete. Every copy is attempted; the failed ones are returned (an empty list:
// all copied) so that the caller can tell the user. A missing Images.db (no picture was ever
// added) and a missing Languages folder are not failures.
std::vector<CopyFailure> CopyProgramAndData(const std::filesystem::path& folder, CopyForm form,
                                            const ProgramAndDataFiles& files, const ProgressFn& progress = {});

}  // namespace gd
