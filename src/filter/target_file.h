// Replacing a file only once its new content is whole: the bytes go to a
// temporary file beside the target, which is moved over the target at
// commit and removed otherwise, so a failure never leaves a broken or
// half-written target.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "log/log_stream.h"
#include "log/temporary_files.h"

namespace torv {

using OutputFileFactory = std::function<std::unique_ptr<OutputFile>(const std::string&, std::string*)>;

// Why target must not be written for a pass over source: it names no file,
// it is the source itself, a symbolic link, an existing file that is not a
// regular file, or one whose owner may not write it. Empty when it may be
// written.
std::string target_refusal(const std::string& source, const std::string& target);

// True when the two paths name the same file, or would once created.
bool same_file(const std::string& a, const std::string& b);

class TargetFile {
 public:
  // Null, with the reason, when no temporary file can be made beside target.
  // The temporary file is readable by its owner only until commit; the
  // target then gets the permission bits of the file it replaces, or
  // source_mode when there is none, never more open than source_mode.
  static std::unique_ptr<TargetFile> create(const std::string& target, const OutputFileFactory& create,
                                            std::string& reason, unsigned source_mode = 0600);
  ~TargetFile();
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;

  OutputFile& out() { return *file_; }
  // Closes the temporary file and moves it over the target; false with the
  // reason when either fails (the temporary file is removed then).
  bool commit(std::string& reason);

 private:
  TargetFile(std::string target, std::string temp, unsigned mode, std::unique_ptr<TemporaryName> named,
             std::unique_ptr<OutputFile> file)
      : target_(std::move(target)), temp_(std::move(temp)), mode_(mode), named_(std::move(named)),
        file_(std::move(file)) {}

  std::string target_;
  std::string temp_;
  unsigned mode_;
  std::unique_ptr<TemporaryName> named_;  // outlives the file
  std::unique_ptr<OutputFile> file_;
  bool committed_ = false;
};

// The whole of bytes written to target by the rules above; refuses a target
// that is source. False with the reason.
bool write_target(const std::string& source, const std::string& target, std::string_view bytes,
                  std::string& reason);

}  // namespace torv
