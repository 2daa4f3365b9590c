// The save pass under random box settings: reader, filter and writer. The
// same save split into stretches of a few bytes on several threads must give
// the very same file, problems and own character.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "filter/filtered_save.h"
#include "fuzz_input.h"

namespace {

std::string contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Outcome {
  std::string bytes;
  std::vector<std::pair<std::uint64_t, std::string>> problems;
  std::uint64_t total = 0;
  torv::OwnCharacter own;
};

Outcome save(const torv::LogSource& in, const std::string& out, const torv::FilterSettings& s, torv::OwnCharacter own,
             const torv::StretchOptions& o) {
  std::error_code ec;
  std::filesystem::remove(out, ec);
  auto r = torv::save_filtered(in, out, s, own, torv::create_output_file, o);
  if (!r.ok) __builtin_trap();
  Outcome got{contents(out), {}, r.problems.total, own};
  for (const auto& p : r.problems.kept) got.problems.emplace_back(p.line, p.what);
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const torv::FilterSettings s = fuzz_settings(data);
  const torv::MemorySource in = fuzz_log(data + 3, size - 3);
  static const std::string out = "/tmp/torv-fuzz-" + std::to_string(getpid()) + ".out";
  torv::OwnCharacter own;
  own.myname = (data[0] & 0x80) ? u"" : u"不明";
  // Stretches of a few bytes, but never more than about 64 of them.
  const std::uint64_t region = std::max<std::uint64_t>(8 + data[1] % 64, size / 64);
  Outcome one = save(in, out, s, own, {1, region});
  Outcome split = save(in, out, s, own, {3, region});
  if (split.bytes != one.bytes || split.problems != one.problems || split.total != one.total ||
      !(split.own == one.own)) {
    __builtin_trap();
  }
  return 0;
}
