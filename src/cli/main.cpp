// gdtool: the command-line companion. Inspects, creates and verifies data files, and makes
// the seed file at build time. Exit status: 0 success, 1 damaged file or wrong password,
// 2 usage error.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return gd::cli::Run(args);
}
