#include "render/directory.h"

#include <gtest/gtest.h>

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

TEST(DirectoryTest, NoLimitOnEntries) {
  Directory d;
  for (std::int32_t i = 0; i < 40000; ++i) d.post_svid(i * 7, u"n");
  EXPECT_EQ(d.get_svid(39999 * 7), 39999);
}

}  // namespace
}  // namespace torv
