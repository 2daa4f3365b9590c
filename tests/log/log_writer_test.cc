// Writing a log: packets grouped under the prefix of the line that ends
// them, packets written in pieces, and lengths framed.
#include "log/log_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <span>

#include "log_stream_io.h"

namespace torv {
namespace {

using log_stream_test::ReadWrite;
using log_stream_test::round_trip;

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
