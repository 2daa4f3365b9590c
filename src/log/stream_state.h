// The state that a log's reader and writer share; the format is described
// in log_stream.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "log/problem_log.h"

namespace torv {

// The one state that reader and writer share.
struct LogStreamState {
  std::string line_prefix;
  // The live hex text: a view into the reader's buffer while the packets come
  // from one line, into carry once a packet has to be completed from further
  // lines.
  std::string_view hex;
  std::string carry;
  // The last line read is a long one handed out in pieces, and more of its
  // hex text is still to come; then whether its packets end within it.
  bool line_open = false;
  bool open_line_ends_whole = false;
  std::uint64_t open_line_hex_bytes = 0;  // all of its hex text
  std::int16_t server_port = 0;
  std::uint64_t line_number = 0;  // of the last line read
  ProblemLog problems;
  std::uint64_t lines_passed_over = 0;  // lines that gave no hex text, reported or not
  // The hex text of the line last taken whole by LogReader::pass_line: a view
  // into the reader's buffer, valid until the next read.
  std::string_view line_hex;
  // line_hex holds those lines whole as they were read, each with its CR LF.
  bool line_raw = false;
  // line_hex holds only the packets at the front of the line now read.
  bool line_front = false;

  // Most lines' prefixes are as long as the one before: those are copied
  // over it in place, without a call. `prefix` never lies in line_prefix.
  void set_line_prefix(std::string_view prefix) {
    const std::size_t n = prefix.size();
    char* to = line_prefix.data();
    const char* from = prefix.data();
    if (n == line_prefix.size() && n >= 8 && n <= 32) {
      if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
      } else {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
      }
      return;
    }
    line_prefix.clear();  // and append: assign would also look for overlap
    line_prefix.append(prefix);
  }
  // At a line end: nothing left of the line's hex text.
  bool hex_empty() const { return hex.empty() && !line_open; }
  void drop_hex() {
    hex = {};
    carry.clear();
  }
  void record(std::uint64_t line, std::string what) { problems.record(line, std::move(what)); }
  void record(std::uint64_t line, Problem p) {
    p.line = line;
    problems.record(std::move(p));
  }
  template <class P>
  void pass_over(std::uint64_t line, P&& problem) {
    ++lines_passed_over;
    record(line, std::forward<P>(problem));
  }
};

}  // namespace torv
