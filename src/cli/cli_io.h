// Output conventions shared by the command-line commands.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "log/codec.h"
#include "log/log_stream.h"

namespace torv::cli {

constexpr int kOk = 0;
constexpr int kFileError = 1;
constexpr int kUsageError = 2;

// A path's bytes as text: UTF-8, with bytes that are not UTF-8 as U+FFFD.
inline std::string shown_path(std::string_view path) { return text_to_utf8(text_from_utf8(path)); }

// Returns the exit status after printing, so a caller can report and leave in one statement. An
// empty path is shown as a pair of quotes, since the line would otherwise begin with a bare colon.
inline int file_error(std::string_view path, std::string_view reason) {
  // The reason is a view that need not end in a null, hence the explicit length.
  std::fprintf(stderr, "%s: %.*s\n", path.empty() ? "\"\"" : shown_path(path).c_str(), static_cast<int>(reason.size()),
               reason.data());
  return kFileError;
}

inline int usage_error(std::string_view message) {
  std::fprintf(stderr, "torv-filter: %.*s (see --help)\n", static_cast<int>(message.size()), message.data());
  return kUsageError;
}

inline void report_problems(const ProblemLog& problems) {
  for (const auto& p : problems.kept) {
    std::fprintf(stderr, "line %llu: %s\n", static_cast<unsigned long long>(p.line), p.what.c_str());
  }
  // The total can exceed the problems kept: with 130 counted and 100 kept, the last line says 30
  // more.
  if (problems.total > problems.kept.size()) {
    std::fprintf(stderr, "and %llu more problems\n",
                 static_cast<unsigned long long>(problems.total - problems.kept.size()));
  }
}

}  // namespace torv::cli
