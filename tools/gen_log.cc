// torv-gen-log: writes a synthetic capture log to stdout or a file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log_generator.h"
#ifdef _WIN32
#include "win32/program_io.h"
#include "win32/wide_text.h"
#endif

namespace {

std::FILE* open_output(const char* path) {
#ifdef _WIN32
  // Binary mode keeps the log's own line ends: in text mode Windows would turn the LF of a CR LF
  // pair into another CR LF.
  return _wfopen(torv::win32::widen(path).c_str(), L"wb");
#else
  return std::fopen(path, "wb");
#endif
}

// Returns 0 on success, 1 when the output can't be opened or closed, and 2 for a bad argument.
// Options apply from left to right, so a later one overrides an earlier one.
int run(int argc, char** argv) {
  torv::gen::Options o;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Captures i by reference, so taking a value also steps the loop past it.
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "torv-gen-log: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    // The shift by 20 turns megabytes into bytes: --mb 3 gives 3145728. A byte target of 0 leaves
    // the line count in force.
    if (a == "--seed") o.seed = std::strtoull(next(), nullptr, 10);
    else if (a == "--lines") o.lines = std::strtoull(next(), nullptr, 10);
    else if (a == "--mb") o.target_bytes = std::strtoull(next(), nullptr, 10) << 20;
    else if (a == "--bytes") o.target_bytes = std::strtoull(next(), nullptr, 10);
    else if (a == "--mix") o.mix = std::strcmp(next(), "bench") == 0 ? torv::gen::Mix::bench : torv::gen::Mix::full;
    else if (a == "--lf") o.line_feed_only = true;
    else if (a == "--shape") {
      std::string s = next();
      if (s == "huge-line") o.shape = torv::gen::Shape::huge_line;
      else if (s == "tiny-lines") o.shape = torv::gen::Shape::tiny_lines;
      else if (s == "many-ids") o.shape = torv::gen::Shape::many_ids;
      else if (s == "long-lines") o.shape = torv::gen::Shape::long_lines;
      else if (s != "normal") {
        std::fprintf(stderr, "torv-gen-log: unknown shape '%s'\n", s.c_str());
        return 2;
      }
    }
    else if (a == "-o") path = next();
    else if (a == "--help") {
      std::puts("usage: torv-gen-log [--seed N] [--lines N | --mb N | --bytes N] [--mix full|bench] [--lf]\n"
                "                    [--shape normal|huge-line|tiny-lines|many-ids|long-lines] [-o FILE]");
      return 0;
    } else {
      std::fprintf(stderr, "torv-gen-log: unknown argument '%s'\n", a.c_str());
      return 2;
    }
  }
  std::FILE* out = path ? open_output(path) : stdout;
  // Only a named file can fail here, so path is not null for perror.
  if (!out) {
    std::perror(path);
    return 1;
  }
  // Static because the stream uses this buffer until fclose, and setvbuf must come before the
  // first write.
  static char buf[1 << 20];
  std::setvbuf(out, buf, _IOFBF, sizeof buf);
  torv::gen::generate(o, out);
  // fclose writes out what is still buffered, so a failure of that last write shows up in the exit
  // status.
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

#ifdef _WIN32
int main() { return torv::win32::run_with_utf8_arguments(run); }
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif
