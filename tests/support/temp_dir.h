// A fresh folder per test, removed afterwards, and small file helpers.
#pragma once

#include <filesystem>
#include <string>

namespace torv::test {

std::filesystem::path native_path(const std::string& utf8);
std::string utf8_path(const std::filesystem::path& path);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  // Paths are UTF-8, as the program takes them.
  std::string path(const std::string& name) const { return utf8_path(root_ / native_path(name)); }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

}  // namespace torv::test
