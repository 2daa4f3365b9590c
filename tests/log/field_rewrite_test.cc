#include "log/field_rewrite.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "log/codec.h"

namespace torv {
namespace {

const std::u16string kSixWide = u"（キャラ名）";  // six units of three bytes each

struct Row {
  const char* name;
  std::string field;
  std::u16string value;
  std::string new_field;
};

TEST(FieldRewriteTest, ZeroByteRules) {
  const std::string six = "EFBC88E382ADE383A3E383A9E5908DEFBC89";
  const Row rows[] = {
      {"had a zero byte", "054142434400", kSixWide, "13" + six + "00"},
      {"had none", "0441424344", kSixWide, "12" + six},
      {"three zero bytes", "054100420000", kSixWide, "13" + six + "00"},
      {"empty value, no zero byte", "024142", u"", "00"},
      {"empty value, zero byte", "024100", u"", "0100"},
      // Long fields are searched in wide steps: a zero pair far in, and
      // "00" across two pairs, which is no zero byte.
      {"zero byte at the end of a long field", "14" + std::string(38, '1') + "00", kSixWide, "13" + six + "00"},
      {"zeros across pairs only", "14" + std::string(17, '1') + "00" + std::string(21, '1'), kSixWide, "12" + six},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::int32_t after = 0;
    std::string head = "03E9" "0000002A";
    std::string out = replace_string_field(head + r.field + "AABB", 13, r.value, after);
    EXPECT_EQ(out, head + r.new_field + "AABB");
    EXPECT_EQ(after, 13 + static_cast<std::int32_t>(r.new_field.size()));
    // A value encoded ahead writes the same.
    std::string text = head + r.field + "AABB";
    after = 0;
    rewrite_string_field(text, 13, FieldValue(r.value), after);
    EXPECT_EQ(text, out);
    EXPECT_EQ(after, 13 + static_cast<std::int32_t>(r.new_field.size()));
    // The save's splices write the same field and say where the old one ended.
    const std::string whole = head + r.field + "AABB";
    const std::size_t old_end = head.size() + r.field.size();
    char room[2 + 2 * 512 + 2];
    const FieldValue value(r.value);  // the first splice's field is a view into it
    const FieldSplice splices[] = {
        splice_string_field(whole, head.size(), value),
        splice_string_field_utf8(whole, head.size(), utf8_encode(r.value), room),
    };
    for (const FieldSplice& splice : splices) {
      EXPECT_EQ(splice.field, r.new_field);
      EXPECT_EQ(splice.end, old_end);
      EXPECT_EQ(splice.rest, old_end);
    }
  }
}

// Zero pairs are looked for in wide steps, the last ones by a load that
// reaches back into the text before them: a zero pair, or zeros across two
// pairs, at every place of fields of every length at every offset, and
// fields cut by the text's end, against a pair-by-pair look.
TEST(FieldRewriteTest, ZeroPairFoundWhereverItIs) {
  auto pair_by_pair = [](std::string_view hex) {
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      if (hex[i] == '0' && hex[i + 1] == '0') return true;
    }
    return false;
  };
  for (std::size_t from = 0; from < 24; ++from) {
    for (std::size_t pairs = 0; pairs < 24; ++pairs) {
      // "00" at each place, odd ones across two pairs; 2 * pairs - 1: none.
      for (std::size_t zero = 0; zero < std::max<std::size_t>(2 * pairs, 1); ++zero) {
        std::string text(from, '0');  // zeros around the field are not in it
        text += std::string(2 * pairs, '1') + "00";
        if (zero + 1 < 2 * pairs) text[from + zero] = text[from + zero + 1] = '0';
        for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}, 2 * pairs + 2}) {
          const std::size_t size = from + 2 * pairs + 2 >= cut ? from + 2 * pairs + 2 - cut : 0;
          const std::string_view t = std::string_view(text).substr(0, size);
          const std::string_view field = t.substr(std::min(from, t.size()), 2 * pairs);
          ASSERT_EQ(field_detail::has_zero_pair(t, from, 2 * pairs), pair_by_pair(field))
              << from << ' ' << pairs << ' ' << zero << ' ' << cut;
        }
      }
    }
  }
}

TEST(FieldRewriteTest, AfterReplaceIsThePositionOfTheNextField) {
  std::int32_t after = 0;
  std::string out = replace_string_field("0000" "0141" "0142", 5, u"XYZ", after);
  EXPECT_EQ(out, "0000" "0358595A" "0142");
  EXPECT_EQ(after, 7 + 2 * 3);
  out = replace_string_field(out, after, u"Q", after);
  EXPECT_EQ(out, "0000" "0358595A" "0151");
}

TEST(FieldRewriteTest, ValueTooLongKeepsWholeCodeUnitsThatFit) {
  std::int32_t after = 0;
  std::u16string big(100, u'あ');  // 300 bytes
  std::string out = replace_string_field("0000" "0141", 5, big, after);
  EXPECT_EQ(out.substr(4, 2), "FF");  // 85 units, 255 bytes
  EXPECT_EQ(out.size(), 4u + 2 + 2 * 255);
  out = replace_string_field("0000" "0100", 5, big, after);
  EXPECT_EQ(out.substr(4, 2), "FD");  // 84 units and the zero byte: 253 bytes
  EXPECT_EQ(out.substr(out.size() - 2), "00");
}

TEST(FieldRewriteTest, LongField) {
  std::int32_t after = 0;
  EXPECT_EQ(replace_long_field("0020" "00000001" "00000000" "FF", 13, 1234, after), "0020" "00000001" "000004D2" "FF");
  EXPECT_EQ(after, 21);
  EXPECT_EQ(replace_long_field("0020" "12", 5, -1, after), "0020" "FFFFFFFF");
}

// In place or not, the same text and the same place after it.
TEST(FieldRewriteTest, LongFieldInPlaceAsACopy) {
  const struct {
    std::string text;
    std::int32_t p, value;
  } cases[] = {
      {"0020" "00000001" "00000000" "FF", 13, 1234},
      {"0020" "00000001" "00000000", 13, -1},
      {"0020" "0000000", 5, 7},
      {"0020" "12", 5, INT32_MIN},
      {"00000000", 0, 0x7FFFFFFF},
      {"00000000" "AB", 1, 0x0ABCDEF0},
      {"0020", 9, 5},
  };
  for (const auto& c : cases) {
    std::int32_t after_copy = -1, after = -1;
    const std::string copy = replace_long_field(c.text, c.p, c.value, after_copy);
    std::string text = c.text;
    rewrite_long_field(text, c.p, c.value, after);
    EXPECT_EQ(text, copy) << c.text << ' ' << c.p;
    EXPECT_EQ(after, after_copy) << c.text << ' ' << c.p;
  }
}

}  // namespace
}  // namespace torv
