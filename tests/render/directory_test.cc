#include "render/directory.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "render/number_text.h"

namespace torv {
namespace {

std::u16string label(const Directory& d, std::int32_t id) {
  std::u16string s;
  d.append_speaker_label(s, id);
  return s;
}

TEST(DirectoryTest, SlotsInOrderOfFirstTeaching) {
  Directory d;
  EXPECT_EQ(d.get_svid(0), -1);
  EXPECT_EQ(label(d, 42), u"不明 42 : ");
  EXPECT_EQ(label(d, -5), u"不明-5 : ");
  EXPECT_EQ(d.post_svid(42, u"ソラ"), 0);
  d.post_svid(-5, u"");
  d.post_svid(0, u"ゼロ");
  d.post_svid(42, u"カエデ");  // taught twice: same slot, later name
  EXPECT_EQ(d.get_svid(42), 0);
  EXPECT_EQ(d.get_svid(-5), 1);
  EXPECT_EQ(d.get_svid(0), 2);
  EXPECT_EQ(d.count(), 3u);
  EXPECT_EQ(label(d, 42), u"カエデ : ");
  EXPECT_EQ(label(d, -5), u" : ");
  d.clear();
  EXPECT_EQ(d.get_svid(42), -1);
}

TEST(DirectoryTest, LabelsOfUnknownIdsShowTheIdAsNumbersAreShown) {
  const Directory d;
  for (const std::int32_t id : {0, 7, 10, -1, 1234567890, INT32_MAX, INT32_MIN, INT32_MIN + 1}) {
    EXPECT_EQ(label(d, id), u"不明" + number_text(id) + u" : ") << id;
  }
}

TEST(DirectoryTest, NoLimitOnEntries) {
  Directory d;
  for (std::int32_t i = 0; i < 40000; ++i) d.post_svid(i * 7, u"n");
  EXPECT_EQ(d.get_svid(39999 * 7), 39999);
}

TEST(DirectoryTest, NamesOfAnyLengthSurviveRenaming) {
  // Short names live in the slot, long ones elsewhere; renaming moves a name
  // between the two and, done often, gathers the long ones up again.
  const std::u16string longer(40, u'長');
  const std::u16string longest(300, u'名');
  Directory d;
  d.post_svid(1, u"ソラ");
  d.post_svid(2, longer);
  d.post_svid(3, u"abcdef");   // the longest kept in the slot
  d.post_svid(4, u"abcdefg");  // the shortest kept elsewhere
  for (int round = 0; round < 3000; ++round) {
    d.post_svid(1, round % 2 ? longest : longer);
    d.post_svid(2, round % 3 ? u"ハルカ" : longest.substr(0, 7 + round % 200));
  }
  EXPECT_EQ(d.name_at(0), longest);
  EXPECT_EQ(d.name_at(1), u"ハルカ");
  d.post_svid(2, longest.substr(0, 250));
  EXPECT_EQ(d.name_at(1), longest.substr(0, 250));
  EXPECT_EQ(d.name_at(2), u"abcdef");
  EXPECT_EQ(d.name_at(3), u"abcdefg");
  EXPECT_EQ(label(d, 3), u"abcdef : ");
  EXPECT_EQ(label(d, 4), u"abcdefg : ");
  EXPECT_EQ(label(d, 2), longest.substr(0, 250) + u" : ");
  d.post_svid(1, u"");
  EXPECT_EQ(label(d, 1), u" : ");
  EXPECT_EQ(d.count(), 4u);
}

TEST(DirectoryTest, IdsInAnyPattern) {
  // Ids handed out one after another, ids all 8 apart (one place in every
  // group), and scattered ones: every one found at its slot.
  struct Case {
    const char* name;
    std::int32_t (*id)(std::int32_t);
  };
  const Case cases[] = {
      {"consecutive", [](std::int32_t k) { return 30001 + k; }},
      {"8 apart", [](std::int32_t k) { return 8 * k; }},
      {"4096 apart", [](std::int32_t k) { return -4096 * k; }},
      {"scattered", [](std::int32_t k) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(k) * 2654435761u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Directory d;
    constexpr std::int32_t kIds = 100000;
    for (std::int32_t k = 0; k < kIds; ++k) d.post_svid(c.id(k), k % 2 ? u"n" : u"a long name of a character");
    for (std::int32_t k = 0; k < kIds; k += 997) EXPECT_EQ(d.get_svid(c.id(k)), k);
    EXPECT_EQ(d.get_svid(c.id(kIds)), -1);
    EXPECT_EQ(d.count(), static_cast<std::size_t>(kIds));
  }
}

}  // namespace
}  // namespace torv
