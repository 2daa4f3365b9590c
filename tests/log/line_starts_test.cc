#include "log/line_starts.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace torv {
namespace {

using test::TempDir;
using test::write_file;

TEST(LineStartsTest, LineEndsOfTheWholeFile) {
  const struct {
    std::string bytes;
    LineEnds ends;
  } rows[] = {
      {"", LineEnds::unknown},
      {"no line end", LineEnds::unknown},
      {"a\r\nb", LineEnds::cr},
      {"a\rb", LineEnds::cr},
      {"a\nb\n", LineEnds::lf},
      {"a\nb" + std::string(200000, 'x') + "\r", LineEnds::cr},  // a CR far behind the first LF
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bytes.substr(0, 10));
    TempDir dir;
    write_file(dir.path("f"), r.bytes);
    EXPECT_EQ(detect_line_ends(dir.path("f")), r.ends);
  }
}

TEST(LineStartsTest, FirstLineStartInARange) {
  const std::optional<std::uint64_t> none;
  const struct {
    const char* name;
    std::string bytes;
    LineEnds ends;
    std::uint64_t from, to;
    std::optional<std::uint64_t> start;
  } rows[] = {
      {"offset 0 always starts a line", "abc", LineEnds::cr, 0, 3, 0},
      {"behind CR LF", "ab\r\ncd\r\n", LineEnds::cr, 1, 8, 4},
      {"from right behind CR LF", "ab\r\ncd\r\n", LineEnds::cr, 4, 8, 4},
      {"from on the LF of CR LF", "ab\r\ncd\r\n", LineEnds::cr, 3, 8, 4},
      {"from right behind a lone CR", "ab\rcd\r", LineEnds::cr, 3, 6, 3},
      {"an LF alone is no line end in a CR file", "a\nb\r\nc", LineEnds::cr, 1, 6, 5},
      {"LF file", "a\nb\nc", LineEnds::lf, 1, 5, 2},
      {"the start must lie before `to`", "abcdef\r\ng", LineEnds::cr, 1, 8, none},
      {"no line end at all", "abcdef", LineEnds::cr, 1, 6, none},
      {"CR LF split across the scan's chunks", std::string(65535, 'x') + "\r\nz", LineEnds::cr, 1, 65538, 65537},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    write_file(dir.path("f"), r.bytes);
    EXPECT_EQ(first_line_start(dir.path("f"), r.from, r.to, r.ends), r.start);
  }
}

}  // namespace
}  // namespace torv
