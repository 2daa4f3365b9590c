// quick_filter must say what the filter does wherever it answers: the same
// text and the same tally, for every id, on texts of every shape (names
// empty, holding zero bytes, cut short, not hex at all).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "changed_text.h"
#include "filter/packet_filter.h"
#include "filter/quick_filter.h"
#include "filter/untouched_ids.h"
#include "log/hex.h"
#include "log/packet_ids.h"

namespace torv {
namespace {

std::vector<FilterSettings> settings_to_try() {
  std::vector<FilterSettings> all(1);  // start values
  FilterSettings masked;
  masked.value[box::kPrivacy] = masked.value[box::kOwnName] = 0;
  all.push_back(masked);
  for (int b = 0; b < box::kCount; ++b) {
    FilterSettings s = masked;
    s.value[static_cast<std::size_t>(b)] = 0;
    all.push_back(s);
  }
  return all;
}

// Bodies behind the id: length bytes large and small, zero bytes, texts cut
// anywhere, odd lengths and characters that are not hex digits.
std::vector<std::string> bodies() {
  std::mt19937 rng(11);
  const std::string digits = "0123456789ABCDEFabcdef";
  std::vector<std::string> out{"", "0", "00", "01", "0100", "0141", "02E381", "05414243"};
  // Open chat's speakers (the system, a partner, a character) with messages cut short or not.
  for (const char* speaker : {"FFFFFFFF", "00002710", "0000002A"}) {
    for (const char* message : {"", "0", "01", "0141", "024142"}) out.push_back(std::string(speaker) + message);
  }
  for (int k = 0; k < 400; ++k) {
    std::string pa;
    const int pieces = static_cast<int>(rng() % 6);
    for (int i = 0; i < pieces; ++i) {
      switch (rng() % 5) {
        case 0: append_byte_hex(pa, static_cast<std::uint8_t>(rng() % 12)); break;  // a short length
        case 1: pa += "00"; break;
        case 2: append_byte_hex(pa, static_cast<std::uint8_t>(rng())); break;
        case 3:
          for (int j = static_cast<int>(rng() % 20); j > 0; --j) pa += digits[rng() % digits.size()];
          break;
        default: pa += "G"; break;
      }
    }
    out.push_back(pa);
  }
  return out;
}

TEST(QuickFilterTest, AgreesWithTheFilter) {
  const auto tails = bodies();
  const std::int16_t ids[] = {
      packet_id::kWhisperSent,      packet_id::kWhisperReceived,   packet_id::kWhisperNotFound,
      packet_id::kChatRoomSent,     packet_id::kChatRoomReceived,  packet_id::kPartyChatSent,
      packet_id::kPartyChatReceived, packet_id::kRingChatSent,     packet_id::kRingChatReceived,
      packet_id::kShoutReceived,    packet_id::kJobChatReceived,   packet_id::kJobChatSent,
      packet_id::kOpenChatReceived, packet_id::kOpenChatSent,
      packet_id::kOwnCharacter,     packet_id::kSystemMessage03ED, packet_id::kOtherCharacter,
      packet_id::kSignboard,        packet_id::kSignboardAlt,      packet_id::kFriendEntry,
      packet_id::kParty,            packet_id::kRingRoster,        packet_id::kRingName,
      packet_id::kFlyingCastle,     packet_id::kFlyingGarden,      packet_id::kMailSent,
      packet_id::kMailReceived,     packet_id::kGiftReceived,      packet_id::kFriendRequest,
      packet_id::kPartyInvitation,  packet_id::kBlockReceived,     packet_id::kBlockSent,
      packet_id::kGolem,            packet_id::kGolemCatalogue,    packet_id::kLoginResult,
      packet_id::kAccountLoginBranch, packet_id::kAccountLoginMain, packet_id::kCharacterSelection,
      0x1234,
      -32477,                       8256,                          0x7FFF};
  // Main login, branch login and other ports.
  constexpr std::int16_t kPorts[] = {12000, 12150, 13000, 12200};
  int answered = 0, rewritten = 0;
  FieldCursor c;
  PacketTally tally;
  for (const FilterSettings& s : settings_to_try()) {
    // As the save asks: through the rules of its plan.
    const IdSet untouched = untouched_ids(s);
    const QuickPlan plan(s, untouched, s.off(box::kPrivacy));
    // An own name, and one that every text holds (empty).
    for (const std::u16string name : {u"A", u""}) {
      for (std::int16_t id : ids) {
        for (std::size_t t = 0; t < tails.size(); ++t) {
          const std::string pa = integer_to_hex(id) + tails[t];
          const std::int16_t port = kPorts[t % std::size(kPorts)];
          QuickChanges changes;
          OwnCharacter own{3, name};
          const QuickFilter quick = quick_filter(plan.rule(id), pa, id, s, port, &own, changes);
          if (!untouched.has(id) && s.off(box::kPrivacy)) {
            QuickChanges direct;
            ASSERT_EQ(quick_filter(pa, id, s, port, &own, direct), quick) << "id " << id << " text " << pa;
          }
          if (quick == QuickFilter::none) continue;
          ++answered;
          c.pa = pa;
          filter(c, s, port, own, &tally);
          std::string expected = pa;
          std::size_t rewrites = 0;
          if (quick == QuickFilter::rewritten) {
            ++rewritten;
            expected = test::changed_text(changes, pa);
            rewrites = changes.count;
          }
          ASSERT_EQ(c.pa, expected) << "id " << id << " text " << pa;
          ASSERT_FALSE(tally.removed) << "id " << id << " text " << pa;
          ASSERT_EQ(tally.rewrites.size(), rewrites) << "id " << id << " text " << pa;
          for (std::size_t i = 0; i < rewrites; ++i) {
            ASSERT_EQ(tally.rewrites[i].kind, changes.changes[i].kind) << "id " << id << " text " << pa;
          }
        }
      }
    }
  }
  EXPECT_GT(rewritten, 5000);
  EXPECT_GT(answered, rewritten);
}

// The own character's packet the short way sets the own character as the
// filter does (id, and the name by the decoder's rules: bad bytes, zero
// bytes, names cut short) and writes the same text with the same tally.
TEST(QuickFilterTest, OwnCharacterAsTheFilterSetsIt) {
  FilterSettings masked;
  masked.value[box::kPrivacy] = 0;
  std::vector<std::string> names = bodies();
  for (const char* name : {"09E383A2E383B3E382BF", "03414200", "04FF80C341", "0A41", "00", ""}) names.push_back(name);
  int taken = 0;
  for (std::size_t t = 0; t < names.size(); ++t) {
    for (const std::string head : {"01FF0000002A00000007", "0000000112345678ABCD"}) {
      const std::string pa = integer_to_hex(packet_id::kOwnCharacter) + head + std::string(t % 3 ? "C0DE00" : "000000") +
                             names[t] + (t % 2 ? "" : "4142");
      FieldCursor c;
      c.pa = pa;
      OwnCharacter by_filter{5, u"X"}, quick_own{5, u"X"};
      PacketTally tally;
      filter(c, masked, 12000, by_filter, &tally);
      QuickChanges changes;
      if (own_character_quick(pa, quick_own, changes) == QuickFilter::none) continue;
      ++taken;
      ASSERT_EQ(test::changed_text(changes, pa), c.pa) << pa;
      ASSERT_TRUE(quick_own == by_filter) << pa;
      ASSERT_EQ(tally.rewrites.size(), 1u) << pa;
      ASSERT_EQ(changes.changes[0].kind, tally.rewrites[0].kind) << pa;
    }
  }
  EXPECT_GT(taken, 500);
}

// Where privacy is on, the own character's packet and the logins the short
// way: the same text, tally and own character as the filter, on every port.
TEST(QuickFilterTest, TouchedPacketsAsTheFilterDoes) {
  const auto tails = bodies();
  constexpr std::int16_t kPorts[] = {12000, 12150, 13000, 12200, 12100};
  int answered = 0, rewritten = 0;
  std::vector<FilterSettings> private_settings(3);  // start values, and with a box or two off
  private_settings[1].value[box::kOwnName] = 0;
  private_settings[2].value[box::kOpen] = private_settings[2].value[box::kWhisper] = 0;
  for (const FilterSettings& s : private_settings) {
    for (std::int16_t id : {packet_id::kOwnCharacter, packet_id::kAccountLoginBranch, packet_id::kAccountLoginMain,
                            packet_id::kOpenChatReceived, packet_id::kLoginResult}) {
      for (std::size_t t = 0; t < tails.size(); ++t) {
        const std::string pa = integer_to_hex(id) + tails[t];
        const std::int16_t port = kPorts[t % std::size(kPorts)];
        OwnCharacter by_filter{5, u"X"}, quick_own{5, u"X"};
        QuickChanges changes;
        const QuickFilter quick = touched_quick(pa, id, false, port, quick_own, changes);
        if (quick == QuickFilter::none) continue;
        ++answered;
        FieldCursor c;
        c.pa = pa;
        PacketTally tally;
        filter(c, s, port, by_filter, &tally);
        std::string written = pa;
        std::size_t rewrites = 0;
        if (quick == QuickFilter::rewritten) {
          ++rewritten;
          written = test::changed_text(changes, pa);
          rewrites = changes.count;
        }
        ASSERT_EQ(written, c.pa) << "id " << id << " port " << port << " text " << pa;
        ASSERT_TRUE(quick_own == by_filter) << pa;
        ASSERT_FALSE(tally.removed) << pa;
        ASSERT_EQ(tally.rewrites.size(), rewrites) << pa;
        for (std::size_t i = 0; i < rewrites; ++i) ASSERT_EQ(tally.rewrites[i].kind, changes.changes[i].kind) << pa;
      }
    }
  }
  EXPECT_GT(rewritten, 800);
  EXPECT_GT(answered, rewritten + 1500);
}

}  // namespace
}  // namespace torv
