// Every id the set calls untouched must come out of the filter as it went
// in, on any port, with any own name (an empty one matches every text), and
// teach nothing: so that a line of them can be copied without the filter.
#include "filter/untouched_ids.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "filter/packet_filter.h"
#include "log/codec.h"
#include "log/hex.h"
#include "log/packet_ids.h"

namespace torv {
namespace {

std::vector<FilterSettings> settings_to_try() {
  std::vector<FilterSettings> all(1);  // start values
  for (int b = 0; b < box::kCount; ++b) {
    FilterSettings s;
    s.value[static_cast<std::size_t>(b)] = 0;
    all.push_back(s);
  }
  FilterSettings masked;
  masked.value[box::kPrivacy] = masked.value[box::kOwnName] = 0;
  all.push_back(masked);
  return all;
}

// Bodies whose fields read as short strings, speakers of every kind and
// bytes of every value, whatever the packet's layout; the id goes in front.
std::vector<std::string> bodies() {
  std::mt19937 rng(5);
  std::vector<std::string> out;
  for (int k = 0; k < 3; ++k) {
    std::string pa = "0000";
    for (int i = 0; i < 24; ++i) {
      if (rng() % 3 == 0) pa += k == 1 ? "00002710" : "FFFFFFFF";  // speaker -1 or a partner
      pa += "02E381";
    }
    for (int i = 0; i < 40; ++i) append_byte_hex(pa, static_cast<std::uint8_t>(rng() % 4 == 0 ? 1 : rng()));
    out.push_back(pa);
  }
  // Open chat of the system that privacy masks for its wording.
  std::string greeting = "0000FFFFFFFF";
  const std::string text = utf8_encode(u"ソラさんがあいさつをしています");
  append_byte_hex(greeting, static_cast<std::uint8_t>(text.size()));
  for (char ch : text) append_byte_hex(greeting, static_cast<std::uint8_t>(ch));
  out.push_back(greeting);
  return out;
}

TEST(UntouchedIdsTest, TheFilterLeavesThemAsTheyAre) {
  const auto tails = bodies();
  const OwnCharacter owns[] = {{0, u""}, {3, u"\u3041"}};
  for (const FilterSettings& s : settings_to_try()) {
    const IdSet untouched = untouched_ids(s);
    EXPECT_FALSE(untouched.has(packet_id::kOwnCharacter));
    int failures = 0;
    FieldCursor c;
    for (int i = -32768; i <= 32767 && failures < 5; ++i) {
      const auto id = static_cast<std::int16_t>(i);
      if (!untouched.has(id)) continue;
      const std::string head = integer_to_hex(id);
      for (std::int16_t port : {std::int16_t{12000}, std::int16_t{12150}, std::int16_t{7}}) {
        for (const OwnCharacter& own_in : owns) {
          for (const std::string& tail : tails) {
            c.pa = tail;
            c.pa.replace(0, 4, head);
            OwnCharacter own = own_in;
            filter(c, s, port, own);
            if (c.pa.compare(4, std::string::npos, tail, 4) != 0 || c.pa.compare(0, 4, head) != 0 || own != own_in) {
              ADD_FAILURE() << "id " << id << " changed on port " << port;
              ++failures;
            }
          }
        }
      }
    }
  }
}

TEST(UntouchedIdsTest, IdsTheSettingsTouchAreLeftToTheFilter) {
  FilterSettings start;
  FilterSettings masked;
  masked.value[box::kPrivacy] = masked.value[box::kOwnName] = 0;
  FilterSettings open_off;
  open_off.value[box::kOpen] = 0;
  EXPECT_TRUE(untouched_ids(start).has(packet_id::kOpenChatReceived));
  EXPECT_TRUE(untouched_ids(start).has(0x1234));
  EXPECT_FALSE(untouched_ids(start).has(packet_id::kAccountLoginMain));  // the password, always
  EXPECT_FALSE(untouched_ids(masked).has(packet_id::kOpenChatReceived));
  EXPECT_FALSE(untouched_ids(masked).has(packet_id::kMailSent));
  EXPECT_TRUE(untouched_ids(masked).has(0x1234));
  EXPECT_FALSE(untouched_ids(open_off).has(packet_id::kOpenChatSent));
  EXPECT_TRUE(untouched_ids(open_off).has(packet_id::kMailSent));
}

}  // namespace
}  // namespace torv
