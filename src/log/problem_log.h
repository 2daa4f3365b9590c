// Problems met while reading a log, with the line they were met on. A broken
// file can hold a problem on every line, so only the first ones are kept;
// the count covers them all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torv {

// What went wrong, so that a caller can word it in its own language; what
// holds the English wording that the command line prints.
enum class ProblemKind : std::uint8_t {
  other,
  line_too_long,             // number: the line limit in bytes
  fewer_than_three_spaces,
  port_out_of_range,
  length_top_bit,            // detail: the length prefix's four hex digits
  ends_inside_packet,
  too_long_after_masking,    // detail: the packet id in decimal; number: its bytes
};

struct Problem {
  std::uint64_t line = 0;
  std::string what;
  ProblemKind kind = ProblemKind::other;
  std::uint64_t number = 0;
  std::string detail;
};

inline Problem make_problem(ProblemKind kind, std::string what, std::uint64_t number = 0, std::string detail = {}) {
  Problem p;
  p.what = std::move(what);
  p.kind = kind;
  p.number = number;
  p.detail = std::move(detail);
  return p;
}

struct ProblemLog {
  static constexpr std::size_t kKept = 1000;

  std::vector<Problem> kept;
  std::uint64_t total = 0;

  bool empty() const { return total == 0; }
  void record(std::uint64_t line, std::string what) {
    Problem p = make_problem(ProblemKind::other, std::move(what));
    p.line = line;
    record(std::move(p));
  }
  void record(Problem p) {
    ++total;
    if (kept.size() < kKept) kept.push_back(std::move(p));
  }
  // Appends the problems of a later stretch of the file whose lines were
  // numbered from 1 after line_base lines of this one; with `first` and
  // `total_before`, only those it met after it had kept `first` of
  // `total_before`.
  void append(const ProblemLog& later, std::uint64_t line_base, std::size_t first = 0,
              std::uint64_t total_before = 0) {
    for (std::size_t i = first; i < later.kept.size(); ++i) {
      if (kept.size() >= kKept) break;
      kept.push_back(later.kept[i]);
      kept.back().line += line_base;
    }
    total += later.total - total_before;
  }
};

}  // namespace torv
