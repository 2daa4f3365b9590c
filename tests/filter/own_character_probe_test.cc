#include "filter/own_character_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "filter/filtered_save.h"
#include "filter/own_id_scan.h"
#include "log/packet_ids.h"
#include "log_generator.h"

namespace torv {
namespace {

using gen::PacketBuilder;

std::string own_packet(const char* name, std::uint32_t id) {
  return gen::frame(PacketBuilder(packet_id::kOwnCharacter).dword(id).dword(2).dword(3).byte(4).str(name).body());
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Where the log is well formed, the guess from its end is the own character
// the whole pass ends with: however lines end, with a packet 511 run on over
// lines, on a last line with no line end, behind lines the reader passes
// over, stretches back from the end, in or behind lines longer than the
// quick framing's window, and behind the rest of one that is left.
TEST(OwnCharacterProbeTest, GuessesTheOwnCharacterThePassEndsWith) {
  const std::string f = gen::frame(PacketBuilder(0x1234).dword(7).str("あいうえお").body());
  const std::string sora = own_packet("ソラ", 9), minato = own_packet("ミナト", 8);
  std::string many;  // about 1.4 MB: the stretches at the end hold none
  for (int i = 0; i < 12000; ++i) many += "a s:1 c " + f + f + "\r\n";
  const std::string half = many.substr(0, many.size() / 2);
  std::string wide = "a s:1 c ";  // a line of 300 KB
  while (wide.size() < (300u << 10)) wide += f;
  // A line whose rest is left just before 256 KB (a length with the top bit
  // set), where a packet 511 begins: no piece of the line behind it counts.
  std::string left = "a s:1 c ";
  while (left.size() + f.size() + 12 < (256u << 10) - 4) left += f;
  for (std::size_t gap = (256u << 10) - 4 - left.size(); gap > 0;) {
    const std::string filler = gap % 6 == 0 ? "000100" : "0000";  // packets of 1 and 0 bytes
    left += filler;
    gap -= filler.size();
  }
  left += "8123" + sora + f;
  auto with_ends = [&](const char* end) {
    return std::string("a s:1 c ") + minato + end + "a s:2 c " + f + sora + end + "a s:1 c " + f + end;
  };
  const struct {
    const char* name;
    std::string log;
    std::size_t max_line = LogReader::kDefaultMaxLineBytes;
  } rows[] = {
      {"CR LF", with_ends("\r\n")},
      {"lone CR", with_ends("\r")},
      {"LF", with_ends("\n")},
      {"last line without its end", "a s:1 c " + f + "\r\na s:3 c " + sora},
      {"two in the last stretch: the later", "a s:1 c " + sora + f + "\r\na s:2 c " + f + minato + "\r\n"},
      {"run on over three lines",
       "a s:1 c " + f + sora.substr(0, 3) + "\r\na s:3 c " + sora.substr(3, 12) + "\r\na s:4 c " + sora.substr(15) + f +
           "\r\n"},
      {"length cut by a line end", "a s:1 c " + f + sora.substr(0, 2) + "\r\na s:1 c " + sora.substr(2) + "\r\n"},
      // Parts are passed over by a look for the id's digits; a cut id must
      // not hide the packet from it.
      {"id cut after its first byte",
       "a s:1 c " + f + sora.substr(0, 6) + "\r\na s:1 c " + sora.substr(6) + "\r\n" + many},
      {"id cut after its first digit",
       "a s:1 c " + f + sora.substr(0, 5) + "\r\na s:1 c " + sora.substr(5) + "\r\n" + many},
      {"id cut before its last digit, lower-case",
       "a s:1 c " + f + lower(sora.substr(0, 7)) + "\r\na s:1 c " + lower(sora.substr(7)) + "\r\n" + many},
      {"id over three lines",
       "a s:1 c " + f + sora.substr(0, 5) + "\r\na s:1 c " + sora.substr(5, 1) + "\r\nno-spaces\r\na s:1 c " +
           sora.substr(6) + "\r\n" + many},
      {"behind lines passed over", "a s:1 c " + sora + "\r\nno-spaces\r\na s:1 c \r\n" + "a s:1 c " + f + "\r\n"},
      {"lower-case digits", "a s:1 c " + minato + "\r\na s:1 c " + lower(sora) + "\r\n"},
      {"stretches back", "a s:1 c " + minato + f + sora + "\r\n" + many},
      {"the nearer of two stretches back", "a s:1 c " + minato + "\r\n" + half + "a s:1 c " + sora + "\r\n" + many},
      {"behind a long line", "a s:1 c " + sora + "\r\n" + wide + "\r\n" + many},
      {"in a long line", "a s:1 c " + minato + "\r\n" + wide + sora + f + "\r\n" + "a s:1 c " + f + "\r\n"},
      {"behind the left rest of a long line", "a s:1 c " + minato + "\r\n" + left + "\r\na s:1 c " + f + "\r\n"},
      {"in a line over the limit", "a s:1 c " + minato + "\r\n" + "a s:1 c " + f + f + f + sora + "\r\n",
       std::size_t{200}},
      {"none", "a s:1 c " + f + "\r\n" + many},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const MemorySource source(r.log);
    std::string error;
    const OwnCharacter truth = own_character_after_pass(source, &error, {}, r.max_line);
    ASSERT_TRUE(error.empty()) << error;
    if (std::string(r.name) != "none") {
      EXPECT_FALSE(truth == OwnCharacter{});
    }
    for (unsigned threads : {1u, 4u}) {
      StretchOptions options;
      options.threads = threads;
      EXPECT_EQ(own_character_near_end(source, options, r.max_line), truth) << threads << " threads";
    }
  }
}

// The look that lets parts go unframed: where an id 511 could stand, and the
// vector ways the same as the plain one at every place in a block.
TEST(OwnIdScanTest, SeesWhereAnIdCanStandInEveryWay) {
  using namespace own_id_scan_detail;
  const struct {
    const char* bytes;
    bool may_hold;
  } rows[] = {
      {"", false},
      {"0011000A01E3", false},
      {"000D01FF0000", true},
      {"000d01ff0000", true},
      {"a s:1 c 1FF0000", true},    // cut after the id's '0'
      {"a s:1 c FF000000", true},   // after its first byte
      {"a s:1 c f0000000", true},   // before its last digit
      {"0021FF00", false},          // "1FF" inside other digits
      {"00031FFZ", true},           // read as 511 up to the bad byte
      {"00031FF", true},            // at the end: what follows is unknown
      {"10:00:00.5 srv:1 R 00", false},
  };
  const bool vector_ways[] = {has_sse2(), has_avx2()};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bytes);
    EXPECT_EQ(plain(r.bytes), r.may_hold);
    EXPECT_EQ(may_hold_own_character(r.bytes), r.may_hold);
    // At every place of a block, among bytes that hold none themselves.
    for (std::size_t at = 0; at < 40; ++at) {
      const std::string b = std::string(at, '9') + "Z" + r.bytes + "Z" + std::string(40, '9');
      if (vector_ways[0]) {
        EXPECT_EQ(sse2(b), r.may_hold) << at;
      }
      if (vector_ways[1]) {
        EXPECT_EQ(avx2(b), r.may_hold) << at;
      }
    }
  }
  std::mt19937 random(15);
  constexpr char kBytes[] = "01fF 9\r\nZ0F1";
  for (int i = 0; i < 20000; ++i) {
    std::string b(random() % 80, '0');
    for (char& c : b) c = kBytes[random() % (sizeof kBytes - 1)];
    if (vector_ways[0]) {
      ASSERT_EQ(sse2(b), plain(b)) << b;
    }
    if (vector_ways[1]) {
      ASSERT_EQ(avx2(b), plain(b)) << b;
    }
  }
}

}  // namespace
}  // namespace torv
