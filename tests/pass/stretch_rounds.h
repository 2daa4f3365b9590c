// Rounds of the split-versus-one-pass tests: a generated log with the damage
// real files show, random boxes and tiny random regions, and a save of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "filter/filtered_save.h"
#include "log_generator.h"
#include "pass/stretch_pass.h"
#include "support/temp_dir.h"

namespace torv::stretch_pass_test {

using test::read_file;
using test::TempDir;

struct Saved {
  bool ok = false;
  std::string bytes;
  std::vector<std::pair<std::uint64_t, std::string>> problems;
  std::uint64_t problem_total = 0;
  OwnCharacter own;
  PassReport report;
};

inline Saved save(const TempDir& dir, const LogSource& in, const FilterSettings& s, const OwnCharacter& own_in,
           const StretchOptions& o, bool own_left = false) {
  std::string target = dir.path(o.threads == 1 ? "one.log" : "split.log");
  std::remove(target.c_str());
  Saved out;
  out.own = own_in;
  SaveResult r = save_filtered(in, target, s, out.own, create_output_file, o, LogReader::kDefaultMaxLineBytes, {},
                               own_left);
  out.ok = r.ok;
  out.bytes = read_file(target);
  for (const auto& p : r.problems.kept) out.problems.emplace_back(p.line, p.what);
  out.problem_total = r.problems.total;
  out.report = r.report;
  return out;
}

// Damage of the kinds real files show, at random places.
inline std::string damaged(std::string log, std::mt19937& rng, int kind) {
  auto at = [&] { return log.empty() ? 0 : static_cast<std::size_t>(rng() % log.size()); };
  switch (kind) {
    case 0: return log;
    case 1:  // lone CR line ends
      for (std::size_t i = log.find("\r\n"); i != std::string::npos; i = log.find("\r\n", i)) log.erase(i + 1, 1);
      return log;
    case 2:  // cut off anywhere, inside a packet most likely
      return log.substr(0, at());
    case 3:  // broken lines in between
      for (int i = 0; i < 20; ++i) {
        const char* junk[] = {"\r\n", "no spaces here\r\n", "a b:1 c \r\n", "a b:7 c 8001FFFF\r\n", "x y z 00"};
        std::size_t p = log.find("\r\n", at());
        if (p != std::string::npos) log.insert(p + 2, junk[rng() % 5]);
      }
      return log;
    default:  // stray bytes: odd hex, non-hex, an LF inside a line
      for (int i = 0; i < 20; ++i) log.insert(at(), 1, "G\n0z"[rng() % 4]);
      return log;
  }
}

// One round: a generated log, damaged, random boxes, tiny random regions.
struct Round {
  std::string log;
  FilterSettings settings;
  OwnCharacter own_in;
  StretchOptions split;
};

inline Round make_round(int round, std::mt19937& rng, std::uint64_t lines) {
  Round r;
  gen::Options g;
  g.seed = static_cast<std::uint64_t>(round) + 100;
  g.lines = lines;
  g.mix = round % 2 ? gen::Mix::full : gen::Mix::bench;
  g.line_feed_only = round % 7 == 3;
  r.log = damaged(gen::generate_text(g), rng, g.line_feed_only ? 0 : round % 5);
  for (auto& v : r.settings.value) v = static_cast<int>(rng() % 2);
  if (round % 4 == 0) r.settings = FilterSettings{};
  if (round % 4 == 1) r.settings.value[box::kPrivacy] = r.settings.value[box::kOwnName] = 0;
  if (round % 3 == 0) r.own_in = OwnCharacter{77, u"ソラ"};
  r.split.threads = 2 + static_cast<unsigned>(rng() % 4);
  r.split.region_bytes = 16 + rng() % 1500;
  return r;
}

}  // namespace torv::stretch_pass_test
