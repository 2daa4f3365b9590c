// Seeds for the fuzzers from the log generator: small logs of every kind.
#include <cstdio>
#include <string>

#include "log_generator.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  for (int seed = 1; seed <= 16; ++seed) {
    torv::gen::Options o;
    o.seed = static_cast<std::uint64_t>(seed);
    o.lines = 6 + static_cast<std::uint64_t>(seed);
    o.line_feed_only = seed % 5 == 0;
    std::string text = "\x7F\xFF\x01" + torv::gen::generate_text(o);
    std::string path = std::string(argv[1]) + "/seed-" + std::to_string(seed);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return 0;
}
