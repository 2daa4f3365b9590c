#include "support/temp_dir.h"

#include <fstream>
#include <random>
#include <sstream>

namespace torv::test {

TempDir::TempDir() {
  std::random_device rd;
  root_ = std::filesystem::temp_directory_path() / ("torv-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(root_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(root_, ec);
}

std::filesystem::path native_path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_path(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(native_path(path), std::ios::binary);
  f << bytes;
}

std::string read_file(const std::string& path) {
  std::ifstream f(native_path(path), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace torv::test
