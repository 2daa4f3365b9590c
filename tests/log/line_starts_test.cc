/*
 * Checks the search for the first offset in a range at which a line begins. The rows place line
 * ends before, on and behind the range's edges, and across 4096-byte and larger block edges, where
 * a CR and its LF arrive in separate reads.
 */
#include "log/line_starts.h"

#include <gtest/gtest.h>

namespace torv {
namespace {

TEST(LineStartsTest, FirstLineStartInARange) {
  const std::optional<std::uint64_t> none;
  const struct {
    const char* name;
    std::string bytes;
    LineEnds ends;
    // `from` is included and `to` is not: in "abcdef\r\ng" the next line starts at 8, so a range
    // ending at 8 holds no start.
    std::uint64_t from, to;
    // A start at `from` itself depends on bytes before it: in "ab\r\ncd\r\n" with `from` 4, the CR
    // LF at 2 and 3 gives 4.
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
      {"CR LF split across the scan's first chunks", std::string(4095, 'x') + "\r\nz", LineEnds::cr, 1, 4098, 4097},
      {"a lone CR that ends the first chunk", std::string(4095, 'x') + "\rz", LineEnds::cr, 1, 4097, 4096},
      {"CR LF split across larger chunks", std::string(69631, 'x') + "\r\nz", LineEnds::cr, 1, 69634, 69633},
      {"a line end far in", std::string(65535, 'x') + "\r\nz", LineEnds::cr, 1, 65538, 65537},
      {"CR LF just before `from`, scanned from the CR", "ab\r\ncd\r\n", LineEnds::cr, 4, 5, 4},
      {"a lone CR two bytes before `from` is passed", "a\rbc\rd", LineEnds::cr, 3, 7, 5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(first_line_start(MemorySource(r.bytes), r.from, r.to, r.ends), r.start);
  }
}

}  // namespace
}  // namespace torv
