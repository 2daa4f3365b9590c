/*
 * Writes a file so that its target changes only once the new content is complete. target_refusal
 * checks the path; TargetFile::create then opens a temporary file in the target's folder, the
 * caller writes through it, and commit puts it in the target's place. A TargetFile destroyed
 * without a successful commit removes its temporary. write_target runs the whole sequence for
 * bytes already in memory.
 */
#include "filter/target_file.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "log/file.h"

namespace torv {
namespace fs = std::filesystem;

namespace {

// Names are UTF-8 here, whatever the system's own spelling of them.
fs::path native(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace

// equivalent recognises one file under two names but needs it to exist; otherwise the cleaned-up
// paths decide, so /tmp/x/../a.log matches /tmp/a.log before either is there.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(native(a), native(b), ec)) return true;
  return fs::weakly_canonical(native(a), ec) == fs::weakly_canonical(native(b), ec) && !ec;
}

// An empty result means that the target may be written, which includes a missing one. The source
// is compared before links are refused, so a link to it is reported as the source.
std::string target_refusal(const std::string& source, const std::string& target) {
  if (target.empty() || native(target).filename().empty()) return "names no file";
  FileInfo info;
  std::string error;
  if (!path_info(target, false, info, &error)) return error;
  if (same_file(source, target)) return "is the source log itself; refusing to overwrite it";
  if (info.kind == FileKind::link) return "is a symbolic link; refusing to write through it";
  if (info.kind != FileKind::missing && info.kind != FileKind::regular) return "exists and is not a regular file";
  // Whoever runs the program: a file its owner has made read-only is kept.
  if (info.kind == FileKind::regular && (info.mode & 0200u) == 0) {
    return "is read-only (its owner may not write it); refusing to replace it";
  }
  return {};
}

std::unique_ptr<TargetFile> TargetFile::create(const std::string& target, const OutputFileFactory& create,
                                               std::string& reason, unsigned source_mode) {
  FileInfo there;
  const bool replacing = path_info(target, false, there, nullptr) && there.kind == FileKind::regular;
  // Grants nothing the source's mode lacks: replacing a 0644 file from a 0600 source gives 0600.
  // Worked out before the loop, which reuses `there`.
  const unsigned mode = (replacing ? there.mode : source_mode) & source_mode;
  const fs::path folder = native(target).parent_path();
  std::random_device rd;
  std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
  std::string error;
  for (int attempt = 0; attempt < 16; ++attempt) {
    // A short name of its own, so that any name the folder takes as a target
    // can be saved.
    char name[32];
    // The mask keeps the number to eight hex digits, so the name takes 18 characters and fits the
    // buffer.
    std::snprintf(name, sizeof name, ".torv-%08llx.tmp", static_cast<unsigned long long>(gen() & 0xFFFFFFFFu));
    std::string temp = utf8(folder / name);
    if (path_info(temp, false, there, nullptr) && there.kind != FileKind::missing) continue;
    // Named before it exists, so that no signal finds it there and unnamed.
    auto named = std::make_unique<TemporaryName>(temp);
    if (auto f = create(temp, &error)) {
      if (replacing) f->will_replace_a_file();
      return std::unique_ptr<TargetFile>(new TargetFile(target, temp, mode, std::move(named), std::move(f)));
    }
    // Only a name taken in between is worth another try; any other failure is final.
    if (!path_info(temp, false, there, nullptr) || there.kind == FileKind::missing) break;
  }
  reason = error.empty() ? "cannot create a temporary file beside it" : error;
  return nullptr;
}

TargetFile::~TargetFile() {
  if (committed_) return;
  file_.reset();
  remove_file(temp_, nullptr);
}

// Permissions are set before the file takes the target's name, and it is closed before that too,
// because a failed write may show only then. committed_ is set last, so a failure at any step
// leaves the removal to the destructor. Not to be called again once file_ is closed and gone.
bool TargetFile::commit(std::string& reason) {
  if (!file_->set_mode(mode_)) {
    reason = "cannot set its permissions: " + file_->error();
    return false;
  }
  const bool closed = file_->close();
  if (!closed) reason = file_->error().empty() ? "write failed" : file_->error();
  file_.reset();
  if (!closed) return false;
  if (!replace_file(temp_, target_, &reason)) return false;
  committed_ = true;
  return true;
}

bool write_target(const std::string& source, const std::string& target, std::string_view bytes,
                  std::string& reason) {
  reason = target_refusal(source, target);
  if (!reason.empty()) return false;
  FileInfo from;
  const bool have = !source.empty() && path_info(source, true, from, nullptr) && from.kind != FileKind::missing;
  // Without a source to take permissions from, the file is open to its owner alone.
  auto file = TargetFile::create(target, create_output_file, reason, have ? from.mode : 0600u);
  if (!file) return false;
  if (!file->out().write(bytes.data(), bytes.size())) {
    reason = file->out().error().empty() ? "write failed" : file->out().error();
    return false;
  }
  return file->commit(reason);
}

}  // namespace torv
