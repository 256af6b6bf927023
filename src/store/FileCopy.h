// Copying whole files with progress, for moving the data files to another storage folder and
// for exporting the program together with its data. Each target is written to a temporary
// sibling, flushed and renamed over the old file, so a half-copied file never replaces a good
// one; a failed copy leaves the target as it was.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace gd {

struct CopyJob {
  std::filesystem::path source;
  std::filesystem::path target;
  // A missing source is then skipped quietly instead of counting as a failure.
  bool skipMissingSource = false;
};

struct CopyFailure {
  std::filesystem::path source;
  std::filesystem::path target;
  std::string reason;  // the system's reason, for the user
};

// Called after each job, copied or not, with the number of jobs done so far and the total.
using CopyProgress = std::function<void(std::size_t done, std::size_t total)>;

// Copies `source` to `target` (overwriting it) through a temporary sibling; the copy keeps the
// source's permission bits, so a copied program stays executable. Throws IoError.
void CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target);

// Runs the jobs in order and returns those that failed, in order; an empty list means
// everything was copied (or skipped as allowed).
std::vector<CopyFailure> CopyFiles(std::span<const CopyJob> jobs, const CopyProgress& progress = {});

}  // namespace gd
