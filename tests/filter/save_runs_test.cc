// The save copies packets the filter leaves alone as they came in: whole
// lines, the packets at a line's front, runs inside a line. Whatever it
// copies, it must write what the filter and the writer make of the log
// packet by packet.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "filter/filtered_save.h"
#include "filter/packet_filter.h"
#include "log/log_stream.h"
#include "log_generator.h"
#include "support/temp_dir.h"

namespace torv {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Every packet through the filter, one by one.
std::string packet_by_packet(const std::string& log, const FilterSettings& settings, OwnCharacter own) {
  const MemorySource source(log);
  LogStreamState s;
  LogReader r(s);
  LogWriter w(s);
  r.open_input(source);
  std::string out;
  StringOutputFile file(out);
  w.open_output(&file);
  FieldCursor c;
  while (!r.input_ended()) {
    r.next_packet(c.pa);
    filter(c, settings, r.server_port(), own);
    w.write_packet(c.pa);
  }
  EXPECT_TRUE(w.close_output());
  return out;
}

// A generated log with its lines' ends moved into packets (the rest of the
// packet carried to the next line), and packets the writer would frame
// differently or cannot read put among the others.
std::string mangled(std::uint64_t seed, std::mt19937& rng) {
  gen::Options o;
  o.seed = seed;
  o.lines = 300;
  std::istringstream in(gen::generate_text(o));
  std::vector<std::pair<std::string, std::string>> lines;  // prefix, hex
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    std::size_t at = 0;
    for (int k = 0; k < 3 && at != std::string::npos; ++k) at = l.find(' ', at + (k > 0));
    if (at == std::string::npos) continue;
    lines.emplace_back(l.substr(0, at + 1), l.substr(at + 1));
  }
  const std::string odd[] = {"000a0102000000000000000000", "8002AAAA", "0001AA", "0000", "00030555ab"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& hex = lines[i].second;
    switch (rng() % 8) {
      case 0:
      case 1:
        if (i + 1 < lines.size() && hex.size() > 4) {  // the line ends inside a packet
          const std::size_t cut = 1 + rng() % (hex.size() - 1);
          lines[i + 1].second.insert(0, hex.substr(cut));
          hex.resize(cut);
        }
        break;
      case 2:
        hex.insert(rng() % 2 ? 0 : hex.size(), odd[rng() % std::size(odd)]);
        break;
      case 3:
        if (!hex.empty()) hex.resize(rng() % hex.size());  // cut short, or no hex text at all
        break;
      default:
        break;
    }
  }
  std::string log;
  for (const auto& [prefix, hex] : lines) log += prefix + hex + "\r\n";
  return log;
}

TEST(SaveRunsTest, SaveWritesWhatThePacketByPacketFilterWrites) {
  std::mt19937 rng(5);
  const std::vector<std::vector<int>> offs = {{}, {box::kPrivacy, box::kOwnName}, {box::kOwnName}, {box::kShout}};
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string log = mangled(static_cast<std::uint64_t>(round) + 1, rng);
    TempDir dir;
    write_file(dir.path("in.log"), log);
    FilterSettings settings;
    for (int box : offs[static_cast<std::size_t>(round) % offs.size()]) settings.value[static_cast<std::size_t>(box)] = 0;
    OwnCharacter own = own_character_after_pass(dir.path("in.log"), nullptr);
    const OwnCharacter start = own;
    StretchOptions one;
    one.threads = 1;
    const SaveResult r = save_filtered(dir.path("in.log"), dir.path("out.log"), settings, own, create_output_file, one);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(read_file(dir.path("out.log")), packet_by_packet(log, settings, start));
  }
}

}  // namespace
}  // namespace torv
