#include "log/log_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <span>


namespace torv {
namespace {


struct Cut {
  std::uint64_t line;
  std::int16_t port;
  std::string pa;
  bool operator==(const Cut&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Cut& c) { return os << c.line << "/" << c.port << "/" << c.pa; }

struct Read {
  std::vector<Cut> packets;
  std::vector<std::uint64_t> problem_lines;
};

Read read_all(const std::string& bytes, std::size_t max_line = LogReader::kDefaultMaxLineBytes) {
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
std::string round_trip(const std::string& log) {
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

TEST(LogWriterTest, LineGrouping) {
  struct Row {
    const char* name;
    std::string in, out;
  } rows[] = {
      {"lines kept byte for byte", "x a:1 y 000403E8014100020000\r\nq  r 0002AAAA\r\n",
       "x a:1 y 000403E8014100020000\r\nq  r 0002AAAA\r\n"},
      {"packet across lines goes under the second prefix", "p1 a:1 y 0002AAAA0004BB\r\np2 a:1 y BBBBBB0002CCCC\r\n",
       "p2 a:1 y 0002AAAA0004BBBBBBBB0002CCCC\r\n"},
      {"a second prefix of another length", "p1 a:1 y 0002AAAA0004BB\r\nlonger2 a:12 y BBBBBB\r\nz b c 0002DDDD\r\n",
       "longer2 a:12 y 0002AAAA0004BBBBBBBB\r\nz b c 0002DDDD\r\n"},
      {"a second prefix shorter", "long-prefix-1 a:1 y 0002AAAA0004BB\r\np a:1 y BBBBBB\r\nz b c 0002DDDD\r\n",
       "p a:1 y 0002AAAA0004BBBBBBBB\r\nz b c 0002DDDD\r\n"},
      {"a packet across three lines", "a a a 0002AAAA0006BB\r\nbb b b BBBB\r\nc c c BBBBBB0002CCCC\r\n",
       "c c c 0002AAAA0006BBBBBBBBBBBB0002CCCC\r\n"},
      {"truncated end", "x a:1 y 0002AAAA0004BB\r\n", "x a:1 y 0002AAAA00020000\r\n"},
      {"empty file", "", ""},
      {"length recomputed", "x a:1 y 0003AAAABB\r\n", "x a:1 y 0003AAAABB\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(round_trip(r.in), r.out);
  }
}

// A packet written in pieces goes out as the same packet written whole,
// however the pieces fall, over many lines and blocks written out on the way
// (and room made for them), also where packets run across lines whose
// prefixes differ in length.
TEST(LogWriterTest, PacketsInPiecesAsWhole) {
  std::mt19937 rng(5);
  std::string log, saved;
  const char* prefixes[] = {"a b:1 c ", "longer-field-one b:12000 c ", "x y z "};
  for (int line = 0; line < 3000; ++line) {
    const std::string prefix = prefixes[rng() % 3];
    std::string packets;
    for (int k = static_cast<int>(rng() % 4) + 1; k > 0; --k) {
      const std::size_t half = 2 + rng() % 60;
      std::string body = integer_to_hex(static_cast<std::int16_t>(rng() % 4000));
      while (body.size() < 2 * half) body += "0123456789ABCDEF"[rng() % 16];
      packets += integer_to_hex(static_cast<std::int16_t>(half)) + body;
    }
    if (rng() % 5 == 0) {
      // The line's last packet runs into the next line, and goes out under its prefix.
      const std::string next = prefixes[rng() % 3];
      log += prefix + packets + "0004ABCD\r\n" + next + "EF01\r\n";
      saved += next + packets + "0004ABCDEF01\r\n";
    } else {
      log += prefix + packets + "\r\n";
      saved += prefix + packets + "\r\n";
    }
  }
  const std::string whole = round_trip(log);
  EXPECT_TRUE(whole == saved);
  for (std::size_t block : {std::size_t{64}, std::size_t{4096}, std::size_t{1} << 20}) {
    SCOPED_TRACE(block);
    ReadWrite io(log);
    io.w.block_bytes = block;
    io.open();
    LogReader& r = io.r;
    LogWriter& w = io.w;
    const std::string& out = io.out;
    std::string pa;
    while (!r.input_ended()) {
      r.next_packet(pa);
      const std::string_view t = pa;
      const std::size_t a = rng() % (t.size() + 1), b = a + rng() % (t.size() - a + 1);
      if (rng() % 2) {
        w.write_packet(t.substr(0, a), t.substr(a, b - a), t.substr(b));
      } else {
        const std::string_view pieces[] = {t.substr(0, a), {}, t.substr(a, b - a), t.substr(b)};
        w.write_packet(std::span(pieces));
      }
    }
    ASSERT_TRUE(w.close_output());
    EXPECT_TRUE(out == whole);
    EXPECT_EQ(w.bytes_out(), whole.size());
  }
}

TEST(LogWriterTest, LengthPrefixRoundsHalfToEven) {
  LogStreamState s;
  LogWriter w(s);
  std::string out;
  StringOutputFile file(out);
  w.open_output(&file);
  w.write_packet("ABCDE");
  w.write_packet("ABCDEFG");
  ASSERT_TRUE(w.close_output());
  EXPECT_EQ(out, "0002ABCDE\r\n0004ABCDEFG\r\n");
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

TEST(LogWriterTest, PacketTooLongToFrameIsLeftOutAndRecorded) {
  LogStreamState s;
  s.line_number = 7;
  s.line_prefix = "a b c ";
  LogWriter w(s);
  std::string out;
  StringOutputFile file(out);
  w.open_output(&file);
  w.write_packet("0001" + std::string(2 * 32767, 'A'));
  w.write_packet("0002AA");
  ASSERT_TRUE(w.close_output());
  EXPECT_EQ(out, "a b c 00030002AA\r\n");
  ASSERT_EQ(s.problems.total, 1u);
  EXPECT_EQ(s.problems.kept[0].line, 7u);
}

}  // namespace
}  // namespace torv

namespace torv {
namespace {

// A line taken whole must be exactly what the writer would make of its
// packets; any line it would make differently is left to the packet path,
// which then reads it as if nothing had been tried.
// What a save writes, with the problems it records, reading lines whole
// where pass_line takes them (as the save does) or packet by packet only;
// with `runs`, also the packets at a line's front and inside it that
// pass_line and pass_packets take, tried at every packet.
struct Written {
  std::string bytes;
  std::vector<std::pair<std::uint64_t, std::string>> problems;
  std::uint64_t lines = 0;
  bool operator==(const Written&) const = default;
};

Written write_log(const std::string& log, const IdSet* whole, std::uint64_t stop, bool runs = false) {
  const MemorySource source(log);
  LogStreamState s;
  LogReader r(s);
  LogWriter w(s);
  r.read_chunk_bytes = 4096;  // lines end at many places in the buffer
  r.open_range(source, 0, stop, line_ends_of(source));
  Written out;
  StringOutputFile file(out.bytes);
  w.open_output(&file);
  std::string_view pa;
  while (!r.input_ended()) {
    if (whole && r.pass_line(*whole, runs)) {
      w.copy_line();
      continue;
    }
    if (runs && !s.hex.empty() && r.pass_packets(*whole, pa)) {
      w.copy_packets(pa);
      continue;
    }
    r.next_packet_view(pa);
    w.write_packet(pa);
  }
  EXPECT_TRUE(w.close_output());
  for (const Problem& p : s.problems.kept) out.problems.emplace_back(p.line, p.what);
  out.lines = r.lines_read();
  return out;
}

// Lines taken whole, one or many at once, write what reading them packet by
// packet writes, problems and their lines included: among lines that end
// with a lone CR, change ports, carry no hex text, have too few spaces, a
// port out of range, packets of other ids, lengths in lower case or with the
// top bit set, packets across line ends, and with the reading stopped inside
// the log.
TEST(LogReaderTest, LinesTakenWholeWriteWhatPacketByPacketWrites) {
  std::mt19937 rng(7);
  IdSet ids;
  ids.add(0x0102);
  const std::string p1 = "00030102AB", p2 = "000401020000";
  for (int round = 0; round < 40; ++round) {
    std::string log;
    const int lines = 20 + static_cast<int>(rng() % 400);
    for (int i = 0; i < lines; ++i) {
      std::string hex;
      for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) hex += rng() % 2 ? p1 : p2;
      const std::string prefix = "10:00:0" + std::to_string(i % 10) + " s:1 R ";
      switch (rng() % 24) {
        case 0: log += prefix + hex + "\r"; break;
        case 1: log += "10:00:00 s:2 R " + hex + "\r\n"; break;
        case 2: log += prefix + "\r\n"; break;
        case 3: log += "bad\r\n"; break;
        case 4: log += "10:00:00 s:99999 R " + hex + "\r\n"; break;
        case 5: log += prefix + hex + "000305550A\r\n"; break;
        case 6: log += prefix + "000a01020000000000000000\r\n"; break;
        case 7: log += prefix + hex + p2.substr(0, 6) + "\r\n" + prefix + p2.substr(6) + "\r\n"; break;
        case 8: log += prefix + "00040102\nABC\r\n"; break;  // LF inside a line of a CR file
        case 9: log += prefix + hex + "8002AAAA\r\n"; break;  // a problem on the line after a run
        case 10:  // a packet carried on, the line's other packets behind it
          log += prefix + hex + p2.substr(0, 9) + "\r\n" + prefix + p2.substr(9) + hex + "\r\n";
          break;
        case 11: log += prefix + hex + "000305550A" + hex + "\r\n"; break;  // another id among them
        case 12: log += prefix + hex + "0000" + hex + "0001AA" + hex + "\r\n"; break;  // packets the writer drops
        default: log += prefix + hex + "\r\n"; break;
      }
    }
    if (rng() % 3 == 0) log.resize(log.size() - 2);  // the last line without its end
    const std::uint64_t stop = rng() % 2 ? UINT64_MAX : rng() % log.size();
    SCOPED_TRACE("round " + std::to_string(round) + ", stop " + std::to_string(stop));
    const Written by_packets = write_log(log, nullptr, stop);
    const Written by_lines = write_log(log, &ids, stop);
    EXPECT_TRUE(by_lines == by_packets);
    EXPECT_EQ(by_lines.lines, by_packets.lines);
    EXPECT_TRUE(write_log(log, &ids, stop, true) == by_packets);
    // Nearly every line is read and written: no packet swallows the rest.
    if (stop == UINT64_MAX) {
      EXPECT_GT(by_packets.bytes.size(), log.size() / 2);
    }
  }
}

TEST(LogReaderTest, PassLineTakesOnlyLinesTheWriterWouldWriteAgainAsTheyAre) {
  struct Row {
    const char* hex;
    std::size_t packets;  // 0: not taken
  };
  const Row rows[] = {
      {"00020102", 1},
      {"000201020003123456", 0},  // the second packet's id is not in the set
      {"00030102AB00020102", 2},
      {"00030102ab", 1},            // bodies go out as they are, any case
      {"000a01020000000000000000", 0},  // lower-case length: the writer writes "000A"
      {"000A01020000000000000000", 1},
      {"0001AA00020102", 0},        // a body shorter than the id
      {"00000002010A", 0},          // an empty packet vanishes on output
      {"00030102", 0},              // cut by the line end: completed from the next line
      {"0002010200", 0},            // a trailing part of a length
      {"80020102", 0},              // length with the top bit set
      {"00G20102", 0},              // not a length at all
      {"0002010X", 1},              // the id read as the filter reads it: "010" is 0x10
  };
  IdSet ids;
  ids.add(0x0102);
  ids.add(0x0010);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hex);
    const std::string log = std::string("a b:7 c ") + row.hex + "\r\nd e:8 f 00020102\r\n";
    const MemorySource source(log);
    LogStreamState s;
    LogReader r(s);
    r.open_input(source);
    ASSERT_FALSE(r.input_ended());
    const std::size_t taken = r.pass_line(ids);
    EXPECT_EQ(taken, row.packets);
    std::string out;
    StringOutputFile file(out);
    LogWriter w(s);
    w.open_output(&file);
    if (taken) {
      EXPECT_EQ(s.line_number, 1u);
      EXPECT_EQ(s.server_port, 7);
      w.copy_line();
    }
    std::string pa;
    while (!r.input_ended()) {
      r.next_packet(pa);
      w.write_packet(pa);
    }
    ASSERT_TRUE(w.close_output());
    // What the packet path makes of the same log.
    std::string again;
    {
      LogStreamState s2;
      LogReader r2(s2);
      r2.open_input(source);
      StringOutputFile file2(again);
      LogWriter w2(s2);
      w2.open_output(&file2);
      while (!r2.input_ended()) {
        r2.next_packet(pa);
        w2.write_packet(pa);
      }
      ASSERT_TRUE(w2.close_output());
    }
    EXPECT_EQ(out, again);
    if (taken) {
      EXPECT_EQ(out.substr(0, out.find('\n') + 1), std::string("a b:7 c ") + row.hex + "\r\n");
    }
  }
}

}  // namespace
}  // namespace torv

namespace torv {
namespace {

// Lines of many MiB: the buffer grows to the line's length, found ahead, by
// every line-end rule, and a line over the limit is still passed over whole.
TEST(LogReaderTest, LongLinesByEveryLineEnd) {
  std::string packets;
  while (packets.size() < (9u << 20)) packets += "0004ABCD1234";
  const std::size_t count = packets.size() / 12;
  const struct {
    const char* name;
    std::string log;
    std::size_t max_line;
    std::vector<std::uint64_t> lines;  // of the first and the last packet
    std::size_t packets;
  } rows[] = {
      {"CR LF", "a b:1 c " + packets + "\r\na b:2 c 0002EEEE\r\n", 16u << 20, {1, 2}, count + 1},
      {"lone CR", "a b:1 c " + packets + "\ra b:2 c 0002EEEE\r", 16u << 20, {1, 2}, count + 1},
      {"LF only", "a b:1 c " + packets + "\na b:2 c 0002EEEE\n", 16u << 20, {1, 2}, count + 1},
      {"no line end", "a b:1 c " + packets, 16u << 20, {1, 1}, count},
      {"over the limit", "a b:2 c 0002EEEE\r\na b:1 c " + packets + "\r\na b:3 c 0002EEEE\r\n", 5u << 20, {1, 3}, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const MemorySource source(r.log);
    LogStreamState s;
    LogReader reader(s);
    reader.max_line_bytes = r.max_line;
    reader.open_input(source);
    std::string pa;
    std::size_t n = 0;
    std::uint64_t first = 0, last = 0;
    while (!reader.input_ended()) {
      if (!reader.next_packet(pa)) continue;
      if (n++ == 0) first = s.line_number;
      last = s.line_number;
    }
    EXPECT_FALSE(reader.read_failed());
    EXPECT_EQ(n, r.packets);
    EXPECT_EQ((std::vector<std::uint64_t>{first, last}), r.lines);
  }
}

}  // namespace
}  // namespace torv

namespace torv {
namespace {

// A line of many MiB goes out under the prefix of the line that ends its
// last packet, whether that is its own (written as it goes) or a later one.
TEST(LogWriterTest, LongLinesUnderTheRightPrefix) {
  std::string packets;
  while (packets.size() < (3u << 20)) packets += "0004ABCD1234";
  const struct {
    const char* name;
    std::string log;
    std::string saved;
  } rows[] = {
      {"ends in its line", "a b:1 c " + packets + "\r\nd e:2 f 0002EEEE\r\n",
       "a b:1 c " + packets + "\r\nd e:2 f 0002EEEE\r\n"},
      {"last packet ends in the next line", "a b:1 c " + packets + "0004AB\r\nd e:2 f CD1234\r\n",
       "d e:2 f " + packets + "0004ABCD1234\r\n"},
      {"a length with the top bit set ends it", "a b:1 c " + packets + "80000002AAAA\r\nd e:2 f 0002EEEE\r\n",
       "a b:1 c " + packets + "\r\nd e:2 f 0002EEEE\r\n"},
      {"lower-case digits", "a b:1 c " + packets + "0002abcd\r\n", "a b:1 c " + packets + "0002abcd\r\n"},
      {"dropped at its start, the rest passed over", "a b:1 c 8000" + packets + "\r\nd e:2 f 0002EEEE\r\n",
       "d e:2 f 0002EEEE\r\n"},
      {"a packet from the line before", "a b:1 c 0004AB\r\nd e:2 f CD1234" + packets + "\r\n",
       "d e:2 f 0004ABCD1234" + packets + "\r\n"},
      {"fields longer than the buffer", std::string(3u << 20, 'x') + " b:1 c 0002EEEE\r\nd e:2 f 0002EEEE\r\n",
       std::string(3u << 20, 'x') + " b:1 c 0002EEEE\r\nd e:2 f 0002EEEE\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(round_trip(r.log) == r.saved);
  }
}

}  // namespace
}  // namespace torv

namespace torv {
namespace {

// Packets, their lines and ports, the problems and what a save writes, with
// the log read through a buffer of chunk bytes.
struct ReadAndWritten {
  std::vector<Cut> packets;
  std::vector<std::pair<std::uint64_t, std::string>> problems;
  std::string bytes;
  bool operator==(const ReadAndWritten&) const = default;
};

ReadAndWritten read_in_chunks(const std::string& log, std::size_t chunk) {
  ReadWrite io(log);
  io.r.read_chunk_bytes = chunk;
  io.open();
  ReadAndWritten out;
  std::string_view pa;
  while (!io.r.input_ended()) {
    // As a save does: an empty text where none was read ends the line.
    if (io.r.next_packet_view(pa)) out.packets.push_back({io.s.line_number, io.r.server_port(), std::string(pa)});
    io.w.write_packet(pa);
  }
  EXPECT_TRUE(io.w.close_output());
  for (const Problem& p : io.s.problems.kept) out.problems.emplace_back(p.line, p.what);
  out.bytes = io.out;
  return out;
}

// A line longer than the buffer comes in pieces, and a packet cut by a
// piece's end is put together with the next piece; read so, every packet,
// line number, problem and written byte is what reading the lines whole
// gives: packets of every length up to beyond half the buffer, cut anywhere,
// in lines that end, continue into the next line or stop the packets with a
// length whose top bit is set.
TEST(LogReaderTest, LongLinesReadInPiecesAsWhole) {
  std::mt19937 rng(11);
  constexpr std::size_t kChunk = 4096;
  auto hex_digits = [&](std::size_t n, bool lower) {
    static constexpr char kUpper[] = "0123456789ABCDEF", kLower[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += (lower ? kLower : kUpper)[rng() % 16];
    return s;
  };
  for (int round = 0; round < 30; ++round) {
    std::string log;
    const int lines = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < lines; ++i) {
      std::string hex;
      const std::size_t want = rng() % 3 == 0 ? rng() % 200 : 5000 + rng() % 60000;
      while (hex.size() < want) {
        // Mostly short packets, some of more than half the buffer's hex.
        const std::size_t bytes = rng() % 8 == 0 ? 1100 + rng() % 3000 : 2 + rng() % 60;
        char length[5];
        std::snprintf(length, sizeof length, "%04zX", bytes);
        hex += length + hex_digits(2 * bytes, rng() % 10 == 0);
      }
      switch (rng() % 10) {
        case 0: hex.resize(rng() % (hex.size() + 1)); break;  // the last packet runs on into the next line
        case 1: hex.insert(rng() % (hex.size() + 1), "8001AA"); break;
        default: break;
      }
      log += "10:00:0" + std::to_string(i % 10) + " s:" + std::to_string(1 + rng() % 2) + " R " + hex +
             (rng() % 5 == 0 ? "\n" : "\r\n");  // an LF alone stays inside the line of a CR LF log
    }
    SCOPED_TRACE("round " + std::to_string(round));
    const ReadAndWritten whole = read_in_chunks(log, std::size_t{1} << 20);
    const ReadAndWritten pieces = read_in_chunks(log, kChunk);
    ASSERT_FALSE(whole.packets.empty());
    EXPECT_TRUE(pieces == whole);
  }
}

}  // namespace
}  // namespace torv
