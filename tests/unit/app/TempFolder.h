// A fresh folder per test, removed afterwards, and small file helpers.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace gd::test {

namespace fs = std::filesystem;

// Owns one uniquely named folder under the system temporary directory. Copying is deleted so only
// one object removes it.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    // Two random_device draws make a clash with another test's folder unlikely.
    path_ = fs::temp_directory_path() / ("gd-app-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& p) const { return path_ / p; }

 private:
  fs::path path_;
};

inline void WriteText(const fs::path& p, const std::string& text) {
  // Parent folders are created first, and binary mode writes the text byte for byte.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace gd::test
