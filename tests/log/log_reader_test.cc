// Reading a log: packets cut from the hex text across lines, ports, the
// problems recorded, and each line's prefix kept for its own packets.
#include "log/log_stream.h"

#include <gtest/gtest.h>

#include <random>

#include "log_stream_io.h"

namespace torv {
namespace {

using log_stream_test::Cut;
using log_stream_test::Read;
using log_stream_test::read_all;
using log_stream_test::round_trip;

struct FramingRow {
  const char* name;
  std::string log;
  std::vector<Cut> packets;
  std::vector<std::uint64_t> problems;
};

TEST(LogReaderTest, Framing) {
  const FramingRow rows[] = {
      {"empty file", "", {}, {}},
      {"two packets on a line", "x a:12000 y 000403E8014100020000\r\n",
       {{1, 12000, "03E80141"}, {1, 12000, "0000"}}, {}},
      {"packet across two lines takes the second line's port", "x a:1 y 000403E8\r\nx a:2 y 0141\r\n",
       {{2, 2, "03E80141"}}, {}},
      {"length prefix cut by the line end", "x a:1 y 00\r\nx a:2 y 0403E80141\r\n", {{2, 2, "03E80141"}}, {}},
      {"packet spread over many lines", "a b:1 c 0004\r\na b:1 c 03\r\na b:1 c E8\r\na b:1 c 0141\r\n",
       {{4, 1, "03E80141"}}, {}},
      {"log cut off inside a packet", "x a:1 y 0002AAAA0004BB\r\n", {{1, 1, "AAAA"}, {1, 1, "0000"}}, {1}},
      {"lone CR ends lines", "a b:1 c 0002AAAA\ra b:2 c 0002BBBB\r", {{1, 1, "AAAA"}, {2, 2, "BBBB"}}, {}},
      {"LF inside a line of a CR file is ordinary", "a b:1 c 0003AA\nAAA\r\na b:1 c 0002BBBB",
       {{1, 1, "AA\nAAA"}, {2, 1, "BBBB"}}, {}},
      {"LF-only file ends lines at LF", "a b:1 c 0002AAAA\na b:2 c 0002BBBB\n", {{1, 1, "AAAA"}, {2, 2, "BBBB"}}, {}},
      {"lines with fewer than three spaces are passed over", "\r\nab\r\na b:1 c 0002AAAA\r\n\r\n",
       {{3, 1, "AAAA"}}, {1, 2, 4}},
      {"a line without hex text carries nothing", "a b:1 c 0002AA\r\na b:9 c \r\na b:2 c AA\r\n",
       {{3, 2, "AAAA"}}, {}},
      {"top bit set drops the rest of the line", "a b:1 c 0002AAAA8001BBBB0002CCCC\r\na b:2 c 0002DDDD\r\n",
       {{1, 1, "AAAA"}, {2, 2, "DDDD"}}, {1}},
      {"zero length packet", "a b:1 c 00000002AAAA\r\n", {{1, 1, ""}, {1, 1, "AAAA"}}, {}},
      {"lower-case and odd hex", "a b:1 c 0002aaaa0001b\r\n", {{1, 1, "aaaa"}, {1, 1, "0000"}}, {1}},
      // Fields of any length: spaces on both sides of the sixteenth byte and far behind it.
      {"long fields", "00:00:00.000000 srv:12000 S 0002AAAA\r\n012345678901234 x:2 yyyyyyyyyyyyyyyy 0002BBBB\r\n"
                      "0123456789012345678901234567890123 z:3 w 0002CCCC\r\n",
       {{1, 12000, "AAAA"}, {2, 2, "BBBB"}, {3, 3, "CCCC"}}, {}},
      {"two spaces in a long line are too few", "0123456789 abcdefghijklmnopqrstuvwxyz:1 0002AAAA\r\n", {}, {1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Read got = read_all(r.log);
    EXPECT_EQ(got.packets, r.packets);
    EXPECT_EQ(got.problem_lines, r.problems);
  }
}

TEST(LogReaderTest, LineOverTheLimitIsPassedOverAndRecorded) {
  Read got = read_all("a b:1 c 0002AAAA\r\na b:1 c 0002" + std::string(200, 'B') + "\r\na b:1 c 0002CCCC\r\n", 64);
  EXPECT_EQ(got.packets, (std::vector<Cut>{{1, 1, "AAAA"}, {3, 1, "CCCC"}}));
  EXPECT_EQ(got.problem_lines, (std::vector<std::uint64_t>{2}));
}

TEST(LogReaderTest, MissingFileReportsWhy) {
  LogStreamState s;
  LogReader r(s);
  std::string error;
  EXPECT_FALSE(r.open_input("/nonexistent/dir/log", &error));
  EXPECT_FALSE(error.empty());
}

struct PortRow {
  const char* field2;
  int port;
  bool out_of_range;
};

TEST(ServerPortTest, Rules) {
  const PortRow rows[] = {
      {"a", 0, false},         {"a:12000", 12000, false}, {"a:", 0, false},        {"a:12x", 12, false},
      {"a:+7", 7, false},      {"a:-7", -7, false},       {"a:12.5", 12, false},   {"a:13.5", 14, false},
      {"a:12.51", 13, false},  {"a:12.4", 12, false},     {"a:x12", 0, false},     {"a:1:2", 1, false},
      {"a:32767", 32767, false}, {"a:-32768", -32768, false}, {"a:32768", 0, true}, {"a:99999999999", 0, true},
      {"a:32767.5", 0, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.field2);
    bool out = false;
    EXPECT_EQ(parse_server_port(r.field2, out), r.port);
    EXPECT_EQ(out, r.out_of_range);
  }
}

// The reader keeps the last ports it read by field 2's bytes: lines that
// take turns among more fields than it keeps, fields alike but for one byte
// at its start, middle or end, of every length around the word sizes, and
// spaces before, across and after the first 32 bytes of a line, and many
// fields in random turns.
TEST(LogReaderTest, EachLineReadsThePortOfItsOwnField2) {
  // Fields that differ in a byte differ in their port: "x…x:9NN", and the
  // same with ":3" at its start, ":7" in its middle or its last digit one up.
  std::vector<std::vector<std::string>> groups = {{"a:1", "a:2", "::1", ":12"}, {"a:12", "a:13", "ab:5", "ab:6"}, {"a:12", "a:1", "a:123", "a:1"}};
  for (std::size_t n : {6, 7, 8, 9, 15, 16, 17, 24, 25, 31, 32, 33, 40}) {
    const std::string digits = "9" + std::to_string(n + 10);
    const std::string base = std::string(n - 4, 'x') + ":" + digits;
    std::string start = base, middle = base, end = base;
    start.replace(0, 2, ":3");
    middle.replace(n / 2 - 1, 2, ":7");
    end.back() = static_cast<char>(end.back() + 1);
    groups.push_back({base, start, middle, end});
  }
  groups.push_back({"s:-99999", "s:-99998", "s:1", "s:2"});  // out of range, and in
  std::string log;
  std::vector<std::string> used;
  // Many more fields than the reader keeps, so that some share its places.
  std::mt19937 rng(3);
  for (int i = 0; i < 2000; ++i) {
    const std::string f2 = (i % 3 ? "srv:" : "s:") + std::to_string(12000 + rng() % 300);
    log += "t " + f2 + " R 0002ABCD\r\n";
    used.push_back(f2);
  }
  for (const std::string& f1 : {std::string("t"), std::string(12, 't'), std::string(27, 't'), std::string(40, 't')}) {
    // Each field soon after those alike, then after others that took their
    // places in the reader's memory.
    for (const auto& g : groups) {
      for (int i : {0, 1, 0, 2, 3, 0, 3, 1}) {
        log += f1 + " " + g[i] + " R 0002ABCD\r\n";
        used.push_back(g[i]);
      }
    }
  }
  const Read read = read_all(log);
  ASSERT_EQ(read.packets.size(), used.size());
  std::vector<std::uint64_t> out_of_range;
  for (std::size_t i = 0; i < used.size(); ++i) {
    bool out = false;
    EXPECT_EQ(read.packets[i].port, parse_server_port(used[i], out)) << "line " << i + 1 << ": " << used[i];
    if (out) out_of_range.push_back(i + 1);
  }
  EXPECT_EQ(read.problem_lines, out_of_range);
  EXPECT_FALSE(out_of_range.empty());

}

// A line's prefix goes back out byte for byte, whatever the prefix of the
// line before it: prefixes of one length that differ in any one byte, and
// lengths that change.
TEST(LogReaderTest, EachLineGoesOutUnderItsOwnPrefix) {
  std::string log;
  for (std::size_t n = 1; n <= 40; ++n) {
    for (std::size_t k = 0; k < n; ++k) {
      std::string f1(n, 'a');
      f1[k] = 'z';
      log += f1 + " s:1 R 0002ABCD\r\n";
    }
  }
  EXPECT_EQ(round_trip(log), log);
}

TEST(LogReaderTest, KeepsTheFirstProblemsAndCountsThemAll) {
  // A file of nothing but bad lines must not hold a record per line.
  std::string log;
  for (std::size_t i = 0; i < ProblemLog::kKept + 500; ++i) log += "bad\r\n";
  const MemorySource source(log);
  LogStreamState s;
  LogReader r(s);
  r.open_input(source);
  EXPECT_TRUE(r.input_ended());
  EXPECT_EQ(s.problems.total, ProblemLog::kKept + 500);
  ASSERT_EQ(s.problems.kept.size(), ProblemLog::kKept);
  EXPECT_EQ(s.problems.kept.back().line, ProblemLog::kKept);
}

}  // namespace
}  // namespace torv
