/*
 * Checks that text searches give a one-based position, or 0 for no match, and that a phrase is
 * found only when its companion text is present too.
 */
#include "log/text_search.h"

#include <gtest/gtest.h>

namespace torv {
namespace {

TEST(TextSearchTest, SearchOfAnEmptyPattern) {
  EXPECT_EQ(find_text(u"abc", u""), 1u);
  // Empty text gives 0 even for an empty pattern.
  EXPECT_EQ(find_text(u"", u""), 0u);
  EXPECT_EQ(find_text(u"abcb", u"b"), 2u);
}

TEST(TextSearchTest, PhraseNeedsItsCompanionAnywhere) {
  const NamingPhrase used{u"さんに", u"を使用しました"};
  struct Row {
    std::u16string_view text;
    std::size_t at;
  };
  // In the first row ソラ fills positions 1 and 2, so さんに starts at 3.
  const Row rows[] = {
      {u"ソラさんにポーションを使用しました", 3},
      {u"を使用しましたソラさんに", 10},  // the companion may stand before
      {u"ソラさんに手を振りました", 0},
      {u"を使用しました", 0},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(find_phrase(rows[i].text, used), rows[i].at) << "row " << i;
  EXPECT_EQ(find_phrase(u"ソラさんの飛空庭へ行きますか", kNamingQuestions[0]), 3u);
}

}  // namespace
}  // namespace torv
