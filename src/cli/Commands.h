#pragma once

#include <string>
#include <vector>

namespace gd::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs one gdtool command line (without the program name) and returns the exit status.
int Run(const std::vector<std::string>& args);

}  // namespace gd::cli
