/*
 * Copies the data files, and for the program form also the program, its seed file and the language
 * files, into a target folder, collecting failures instead of stopping. The three data-file copies
 * always run; the program form adds two files before them and the Languages folder after them, on
 * a six-step bar instead of three.
 */
#include "store/CopyProgram.h"

#include <system_error>

#include "store/Text.h"

namespace gd {
namespace fs = std::filesystem;

std::vector<CopyFailure> CopyProgramAndData(const fs::path& folder, CopyForm form, const ProgramAndDataFiles& files,
                                            const ProgressFn& progress) {
  const bool program = form == CopyForm::ProgramAndData;
  ProgressScope bar(progress, program ? progress::ExportingFiles : progress::CopyingFiles, program ? 6 : 3);
  std::vector<CopyJob> jobs;
  if (program) {
    jobs.push_back({files.programFile, folder / files.programFile.filename()});
    jobs.push_back({files.seedFile, folder / "Default.db"});
  }
  jobs.push_back({files.dataFile, folder / files.dataFile.filename()});
  jobs.push_back({files.imageFile, folder / files.imageFile.filename(), /*skipMissingSource=*/true});
  jobs.push_back({files.settingsFile, folder / files.settingsFile.filename()});
  std::vector<CopyFailure> failures =
      CopyFiles(jobs, [&](std::size_t done, std::size_t) { bar.move(static_cast<int64_t>(done)); });
  if (!program) return failures;

  std::error_code ec;
  // A missing or unreadable Languages folder is skipped without a failure, since is_directory
  // reports false through ec.
  if (!files.languagesDir.empty() && fs::is_directory(files.languagesDir, ec)) {
    const fs::path target = folder / "Languages";
    fs::create_directories(target, ec);
    if (ec) {
      failures.push_back({files.languagesDir, target, ec.message()});
    } else {
      std::vector<CopyJob> languages;
      for (fs::directory_iterator it(files.languagesDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        // The extension test ignores A–Z case: .ini and .Ini both match.
        if (UpperAZ(Utf8ToUtf16(it->path().extension().string())) != u".INI") continue;
        languages.push_back({it->path(), target / it->path().filename()});
      }
      // An iteration error is recorded, yet the files found before it are still copied.
      if (ec) failures.push_back({files.languagesDir, target, ec.message()});
      const auto more = CopyFiles(languages);
      failures.insert(failures.end(), more.begin(), more.end());
    }
  }
  // Language copies do not move the bar; step 6 follows the five file copies and fills it.
  bar.move(6);
  return failures;
}

}  // namespace gd
