/*
 * Pins how a text's line ends are told: a CR anywhere, however far in, makes it a CR text, LF
 * counts only where no CR occurs, and with neither the answer is unknown. Each row goes through
 * both the in-memory and the source overload, which must agree.
 */
#include "log/line_ends.h"

#include <gtest/gtest.h>

#include "log/log_source.h"
#include "ui/info_file.h"

namespace torv {
namespace {

TEST(LineEndsTest, WhatEndsTheLinesOfAText) {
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
      {"\r" + std::string(200000, 'x') + "\n", LineEnds::cr},     // only far before the end
      {"a\n" + std::string(200000, 'x') + "\n", LineEnds::lf},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bytes.substr(0, 10));
    EXPECT_EQ(line_ends_of(r.bytes), r.ends);
    EXPECT_EQ(line_ends_of(MemorySource(r.bytes)), r.ends);
  }
}

TEST(LineEndsTest, TextLinesFollowTheRule) {
  using Lines = std::vector<std::string_view>;
  // The CRs make the LF before d ordinary, so "c\nd" stays one line.
  EXPECT_EQ(split_text_lines("a\r\nb\rc\nd"), (Lines{"a", "b", "c\nd"}));
  EXPECT_EQ(split_text_lines("a\nb\n"), (Lines{"a", "b"}));
  EXPECT_EQ(split_text_lines("a\r\n\r\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(split_text_lines("one line"), (Lines{"one line"}));
}

}  // namespace
}  // namespace torv
