// Lines taken whole by a save: what it writes of them must be what reading
// them packet by packet writes.
#include "log/log_stream.h"

#include <gtest/gtest.h>

#include <random>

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
