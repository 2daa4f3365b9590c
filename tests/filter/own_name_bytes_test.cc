// Where a message's bytes are clean UTF-8 the filter finds and masks the own
// name in the bytes; that must give what masking the decoded text gives,
// cut short at the same character and with the same zero byte, in every
// packet that carries own-name texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "changed_text.h"
#include "filter/filter_rules.h"
#include "filter/packet_filter.h"
#include "filter/quick_filter.h"
#include "log/codec.h"
#include "log/field_rewrite.h"
#include "log/hex.h"
#include "log/packet_ids.h"
#include "log/text_search.h"
#include "log_generator.h"

namespace torv {
namespace {

namespace id = packet_id;
using gen::PacketBuilder;

// The decoded way: the text read, the first occurrence replaced, written back.
std::string masked_decoded(const std::string& pa, std::int32_t p, std::u16string_view myname) {
  FieldCursor c;
  c.pa = pa;
  c.po = p;
  const std::u16string text = c.get_str();
  const std::size_t k = find_text(text, myname);
  if (k == 0) return pa;
  std::u16string masked(text, 0, k - 1);
  masked += u"（自キャラ名）";
  masked.append(text, std::min(k - 1 + myname.size(), text.size()));
  std::int32_t after = 0;
  return replace_string_field(pa, p, masked, after);
}

// Messages of ASCII, two- and three-byte characters and the name, some long
// enough to be cut once masked, some with a zero byte and bytes behind it,
// some not clean UTF-8.
std::vector<std::string> messages(const std::string& name) {
  std::mt19937 rng(3);
  const std::string pieces[] = {"a", "Z", "\xC3\xA9", "\xE3\x83\x9F", name, name, "\xED\xA0\x80",
                                utf8_encode(u"さんに"), utf8_encode(u"を使用しました"), utf8_encode(u"さんの飛空庭"),
                                utf8_encode(u"さんがあいさつをしています")};
  std::vector<std::string> out{"", name, name + name};
  for (int k = 0; k < 300; ++k) {
    std::string m;
    const std::size_t want = rng() % 3 == 0 ? 230 + rng() % 25 : rng() % 40;
    while (m.size() < want) m += pieces[rng() % std::size(pieces)];
    auto put_at_random = [&](std::string_view bytes) {
      const std::size_t at = rng() % (m.size() + 1);
      std::string t(m, 0, at);
      t.append(bytes);
      t.append(m, at);
      m.swap(t);
    };
    if (rng() % 6 == 0) put_at_random(name);
    if (rng() % 8 == 0) {
      m.push_back('\0');
      m += name;
    }
    if (rng() % 10 == 0) put_at_random("\x80");
    if (m.size() > 255) m.resize(255);
    out.push_back(m);
  }
  return out;
}

// The byte search steps from one place of the needle's last byte to the
// next: the first match as std::string_view::find finds it, for needles of
// every length at every place of texts of every length, from bytes that
// make many near matches.
TEST(OwnNameBytesTest, ByteSearchFindsTheFirstMatch) {
  std::mt19937 rng(17);
  const char alphabet[] = {'\xE3', '\x81', '\x82', 'a', '\x00'};
  for (int round = 0; round < 20000; ++round) {
    std::string text(rng() % 70, ' ');
    for (char& c : text) c = alphabet[rng() % (round % 2 ? 3 : 5)];
    std::string needle(1 + rng() % 12, ' ');
    for (char& c : needle) c = alphabet[rng() % 3];
    if (round % 3 == 0 && needle.size() <= text.size()) {
      text.replace(rng() % (text.size() - needle.size() + 1), needle.size(), needle);  // one match at least
    }
    ASSERT_EQ(filter_rules::find_bytes(text, needle), std::string_view(text).find(needle)) << round;
  }
  EXPECT_EQ(filter_rules::find_bytes("abc", ""), 0u);
}

TEST(OwnNameBytesTest, MasksAsTheDecodedTextDoes) {
  FilterSettings s;
  s.value[box::kOwnName] = 0;
  FilterSettings masked_privacy = s;
  masked_privacy.value[box::kPrivacy] = 0;
  FilterSettings privacy_only;
  privacy_only.value[box::kPrivacy] = 0;
  int masked = 0, quick = 0, names = 0;
  const std::u16string lone_surrogate(1, char16_t{0xD800});
  for (const std::u16string& myname : {std::u16string(u"ミナト"), std::u16string(u"Rin"), std::u16string(u"é\u30DF"),
                                       lone_surrogate}) {
    for (const std::string& m : messages(utf8_encode(myname))) {
      const std::string open = PacketBuilder(id::kOpenChatReceived).dword(42).str(m).body();
      const std::string system = PacketBuilder(id::kSystemMessage03ED).str(m).body();
      const std::string dialogue =
          PacketBuilder(id::kEventDialogue).dword(1).word(2).byte(2).str(m).str("x").word(3).str(m).body();
      const std::string announce = PacketBuilder(id::kOpenChatReceived).dword(0).str(m).body();
      const std::string system_speaker = PacketBuilder(id::kOpenChatReceived).dword(-1).str(m).body();
      const std::string question = PacketBuilder(id::kChoiceOffered).str(m).byte(1).byte(7).byte(1).str("y").body();
      const std::pair<const std::string*, std::int32_t> cases[] = {
          {&open, 13}, {&system, 5}, {&dialogue, 19}, {&announce, 13}};
      // Names in front of the system's phrases and the questions' (privacy off): the short way
      // against the filter.
      for (const std::string* pa : {&system_speaker, &question}) {
        for (const FilterSettings& settings : {masked_privacy, privacy_only}) {
          FieldCursor c;
          c.pa = *pa;
          OwnCharacter own{7, myname};
          filter(c, settings, 13000, own);
          QuickChanges changes;
          const std::string_view packet(*pa);
          const QuickFilter quick = quick_filter(packet, hex_to_integer(packet), settings, 13000, &own, changes);
          if (quick == QuickFilter::none) continue;
          std::string text(packet);
          if (quick == QuickFilter::rewritten) {
            text = test::changed_text(changes, packet);
            names += changes.changes[0].kind.has_value();
          }
          ASSERT_EQ(text, c.pa) << "message of " << m.size() << " bytes";
        }
      }
      for (const auto& [pa, p] : cases) {
        FieldCursor c;
        c.pa = *pa;
        OwnCharacter own{7, myname};
        filter(c, s, 13000, own);
        const std::string expected = masked_decoded(*pa, p, myname);
        masked += expected != *pa;
        ASSERT_EQ(c.pa, expected) << "message of " << m.size() << " bytes";
        // The save's short way, where it answers, with privacy off too.
        QuickChanges changes;
        const std::string_view packet(*pa);
        switch (quick_filter(packet, hex_to_integer(packet), masked_privacy, 13000, &own, changes)) {
          case QuickFilter::none: break;
          case QuickFilter::unchanged: ASSERT_EQ(*pa, expected); break;
          case QuickFilter::rewritten: {
            ASSERT_EQ(test::changed_text(changes, packet), expected) << "message of " << m.size() << " bytes";
            ++quick;
          }
        }
      }
    }
  }
  EXPECT_GT(masked, 500);
  EXPECT_GT(names, 100);
  EXPECT_GT(quick, 200);
}

}  // namespace
}  // namespace torv
