// Problems met while reading a log, with the line they were met on. A broken
// file can hold a problem on every line, so only the first ones are kept;
// the count covers them all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torv {

struct Problem {
  std::uint64_t line = 0;
  std::string what;
};

struct ProblemLog {
  static constexpr std::size_t kKept = 1000;

  std::vector<Problem> kept;
  std::uint64_t total = 0;

  bool empty() const { return total == 0; }
  void record(std::uint64_t line, std::string what) {
    ++total;
    if (kept.size() < kKept) kept.push_back({line, std::move(what)});
  }
  // Appends the problems of a later stretch of the file whose lines were
  // numbered from 1 after line_base lines of this one.
  void append(const ProblemLog& later, std::uint64_t line_base) {
    for (const auto& p : later.kept) {
      if (kept.size() >= kKept) break;
      kept.push_back({p.line + line_base, p.what});
    }
    total += later.total;
  }
};

}  // namespace torv
