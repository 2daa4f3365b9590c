// Lines longer than the read buffer: read, passed over and written as
// lines that fit in it are.
#include "log/log_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "log_stream_io.h"

namespace torv {
namespace {

using log_stream_test::Cut;
using log_stream_test::ReadWrite;
using log_stream_test::round_trip;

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
