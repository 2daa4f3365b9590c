// What the log stream tests read and write: the packets cut with their lines
// and ports, and a reader and writer that share one state, as in a save.
#pragma once

#include "log/log_stream.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace torv::log_stream_test {

struct Cut {
  std::uint64_t line;
  std::int16_t port;
  std::string pa;
  bool operator==(const Cut&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Cut& c) { return os << c.line << "/" << c.port << "/" << c.pa; }

struct Read {
  std::vector<Cut> packets;
  std::vector<std::uint64_t> problem_lines;
};

inline Read read_all(const std::string& bytes, std::size_t max_line = LogReader::kDefaultMaxLineBytes) {
  const MemorySource source(bytes);
  LogStreamState s;
  LogReader r(s);
  r.max_line_bytes = max_line;
  r.open_input(source);
  Read out;
  std::string pa;
  while (!r.input_ended()) {
    if (r.next_packet(pa)) out.packets.push_back({s.line_number, r.server_port(), pa});
  }
  for (const auto& p : s.problems.kept) out.problem_lines.push_back(p.line);
  return out;
}

// A log's reader and a writer into `out` that share one state, as in a
// save; settings go on r and w before open().
struct ReadWrite {
  explicit ReadWrite(const std::string& log) : source(log) {}
  void open() {
    r.open_input(source);
    w.open_output(&file);
  }
  const MemorySource source;
  LogStreamState s;
  LogReader r{s};
  LogWriter w{s};
  std::string out;
  StringOutputFile file{out};
};

// Saving with no packet changed: the writer's own rules are the only difference.
inline std::string round_trip(const std::string& log) {
  ReadWrite io(log);
  io.open();
  std::string pa;
  while (!io.r.input_ended()) {
    io.r.next_packet(pa);
    io.w.write_packet(pa);
  }
  EXPECT_TRUE(io.w.close_output());
  return io.out;
}

}  // namespace torv::log_stream_test
