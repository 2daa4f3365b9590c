#include "filter/target_file.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace torv {
namespace fs = std::filesystem;

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec) && !ec;
}

std::string target_refusal(const std::string& source, const std::string& target) {
  std::error_code ec;
  auto st = fs::symlink_status(target, ec);
  if (same_file(source, target)) return "is the source log itself; refusing to overwrite it";
  if (!ec && fs::is_symlink(st)) return "is a symbolic link; refusing to write through it";
  if (!ec && fs::exists(st) && !fs::is_regular_file(st)) return "exists and is not a regular file";
  return {};
}

std::unique_ptr<TargetFile> TargetFile::create(const std::string& target, const OutputFileFactory& create,
                                               std::string& reason) {
  fs::path t(target);
  fs::path folder = t.parent_path();
  std::random_device rd;
  std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
  std::string error;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08llx.tmp", static_cast<unsigned long long>(gen() & 0xFFFFFFFFu));
    std::string name(1, '.');
    name.append(t.filename().string());
    name.append(suffix);
    fs::path candidate = folder / name;
    std::string temp = candidate.string();
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    if (auto f = create(temp, &error)) return std::unique_ptr<TargetFile>(new TargetFile(target, temp, std::move(f)));
    // Only a name taken in between is worth another try; any other failure is final.
    if (!fs::exists(fs::symlink_status(candidate, ec))) break;
  }
  reason = error.empty() ? "cannot create a temporary file beside it" : error;
  return nullptr;
}

TargetFile::~TargetFile() {
  if (committed_) return;
  file_.reset();
  std::error_code ec;
  fs::remove(temp_, ec);
}

bool TargetFile::commit(std::string& reason) {
  const bool closed = file_->close();
  if (!closed) reason = file_->error().empty() ? "write failed" : file_->error();
  file_.reset();
  if (!closed) return false;
  std::error_code ec;
  fs::rename(temp_, target_, ec);
  if (ec) {
    reason = ec.message();
    return false;
  }
  committed_ = true;
  return true;
}

bool write_target(const std::string& source, const std::string& target, std::string_view bytes,
                  std::string& reason) {
  reason = target_refusal(source, target);
  if (!reason.empty()) return false;
  auto file = TargetFile::create(target, create_output_file, reason);
  if (!file) return false;
  if (!file->out().write(bytes.data(), bytes.size())) {
    reason = file->out().error().empty() ? "write failed" : file->out().error();
    return false;
  }
  return file->commit(reason);
}

}  // namespace torv
