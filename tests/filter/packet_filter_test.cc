/*
 * Runs the filter over one packet at a time and compares the packet text it leaves, where an empty
 * text means the packet was removed. Each call starts from the default settings, in which every
 * packet tried here but a login stays as it is, and switches off the boxes it names. Most cases
 * are rows of packet, boxes and expected result, built with the same packet builder on both sides,
 * so that string lengths and the fields behind a replaced string are compared too. The own
 * character goes in with the call and comes back with the result, which shows what the filter
 * learned.
 */
#include "filter/packet_filter.h"

#include <gtest/gtest.h>

#include "log/codec.h"
#include "log/packet_ids.h"
#include "log_generator.h"

namespace torv {
namespace {

namespace id = packet_id;
using gen::PacketBuilder;

std::string u8(std::u16string_view t) { return utf8_encode(t); }

// What one call leaves behind: the packet, empty if it was removed, and the own character, which
// the filter may have changed.
struct Result {
  std::string pa;
  OwnCharacter own;
};

// Boxes listed in off are set to 0, which switches off showing what they stand for. The own
// character is taken by value, so no call sees what an earlier one learned. The default port 13000
// is none of the login ports, so login packets pass unchanged unless a test gives another.
Result run(const std::string& pa, std::initializer_list<int> off = {}, std::int16_t port = 13000,
           OwnCharacter own = {}) {
  FilterSettings s;
  for (int b : off) s.value[static_cast<std::size_t>(b)] = 0;
  FieldCursor c;
  c.pa = pa;
  filter(c, s, port, own);
  return {c.pa, own};
}

// The id 7 is none of the speakers used with it, 42 and -1, so only the name can cause a match.
OwnCharacter own_named(std::u16string name) { return {7, std::move(name)}; }

// The dialogue holds 不明, the own name before any packet 511 has come. It must stay too, which
// shows that own-name masking is off at the start and not merely without a match.
TEST(PacketFilterTest, StartValuesKeepEveryPacket) {
  const std::string packets[] = {
      PacketBuilder(id::kOpenChatReceived).dword(42).str("hi").body(),
      PacketBuilder(id::kWhisperSent).str("ソラ").str("msg").body(),
      PacketBuilder(id::kMailSent).str("a").str("b").str("c").body(),
      PacketBuilder(id::kEventDialogue).dword(1).word(2).byte(1).str("不明").word(0).str("t").body(),
      PacketBuilder(0x1234).dword(5).body(),
  };
  for (const auto& p : packets) EXPECT_EQ(run(p).pa, p);
}

// A packet and the one category box that removes it when off.
struct CategoryRow {
  std::string pa;
  int box;
};

TEST(PacketFilterTest, CategoryBoxesRemoveTheirChat) {
  auto chat = [](std::int16_t i) { return PacketBuilder(i).str("N").str("m").body(); };
  const CategoryRow rows[] = {
      {chat(id::kWhisperSent), box::kWhisper},
      {chat(id::kWhisperReceived), box::kWhisper},
      {PacketBuilder(id::kWhisperNotFound).dword(1).str("N").body(), box::kWhisper},
      {chat(id::kChatRoomSent), box::kChatRoom},
      {chat(id::kChatRoomReceived), box::kChatRoom},
      {chat(id::kPartyChatSent), box::kParty},
      {chat(id::kPartyChatReceived), box::kParty},
      {chat(id::kRingChatSent), box::kRing},
      {chat(id::kRingChatReceived), box::kRing},
      {chat(id::kShoutReceived), box::kShout},
      {PacketBuilder(id::kJobChatReceived).byte(1).str("N").str("m").body(), box::kJob},
      {PacketBuilder(id::kJobChatSent).byte(1).str("m").body(), box::kJob},
      {PacketBuilder(id::kOpenChatSent).str("m").body(), box::kOpen},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.pa);
    EXPECT_EQ(run(r.pa, {r.box}).pa, "");
    EXPECT_EQ(run(r.pa, {r.box, box::kPrivacy}).pa, "");  // removal wins over masking
    // No other box may touch the packet. Privacy is left out of this loop because it rewrites
    // names without removing anything, so the text would differ.
    for (int other = 0; other < box::kCount; ++other) {
      if (other != r.box && other != box::kPrivacy) {
        EXPECT_EQ(run(r.pa, {other}).pa, r.pa) << other;
      }
    }
  }
}

TEST(PacketFilterTest, OpenChatSpeakerRanges) {
  const struct {
    // The rows sit on the edges of the ranges: 1 and 9999 belong to open chat, 10000 and 30000 to
    // partners, 30001 and the negative -2 to placed speakers. The ids 0 and -1 belong to none of
    // the three boxes.
    std::int32_t speaker;
    int box;  // -1: never removed
  } rows[] = {{9999, box::kOpen},     {1, box::kOpen},      {10000, box::kPartner}, {30000, box::kPartner},
              {30001, box::kPlaced},  {-2, box::kPlaced},   {-1, -1},               {0, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.speaker);
    std::string pa = PacketBuilder(id::kOpenChatReceived).dword(r.speaker).str("m").body();
    for (int b : {box::kOpen, box::kPartner, box::kPlaced}) {
      // For the rows with -1 no box ever matches, so the packet is expected back unchanged all
      // three times.
      EXPECT_EQ(run(pa, {b}).pa, b == r.box ? "" : pa) << b;
    }
  }
}

// The name stands at a different place in each packet: first in a shout, behind a byte in job
// chat, behind a dword in the not-found answer. The mask is longer than the name, so the message
// behind it moves and must arrive whole. An empty name gets no mask.
TEST(PacketFilterTest, NameRuleMasksNonEmptyNamesOnly) {
  std::string named = PacketBuilder(id::kShoutReceived).str("ソラ").str("m").body();
  EXPECT_EQ(run(named, {box::kPrivacy}).pa, PacketBuilder(id::kShoutReceived).str(u8(u"（キャラ名）")).str("m").body());
  std::string empty = PacketBuilder(id::kShoutReceived).str("").str("m").body();
  EXPECT_EQ(run(empty, {box::kPrivacy}).pa, empty);
  std::string job = PacketBuilder(id::kJobChatReceived).byte(3).str("ソラ").str("m").body();
  EXPECT_EQ(run(job, {box::kPrivacy}).pa,
            PacketBuilder(id::kJobChatReceived).byte(3).str(u8(u"（キャラ名）")).str("m").body());
  std::string nf = PacketBuilder(id::kWhisperNotFound).dword(9).str("ソラ").body();
  EXPECT_EQ(run(nf, {box::kPrivacy}).pa, PacketBuilder(id::kWhisperNotFound).dword(9).str(u8(u"（キャラ名）")).body());
}

TEST(PacketFilterTest, OwnCharacterIsLearnedAndMasked) {
  std::string pa = PacketBuilder(id::kOwnCharacter).dword(77).dword(88).dword(0).byte(1).str("ミナト").body();
  Result r = run(pa);
  EXPECT_EQ(r.pa, pa);
  // The id is the first dword, not the 88 behind it. Learning needs no box to be off: this call
  // ran with the start values.
  EXPECT_EQ(r.own.myid, 77);
  EXPECT_EQ(r.own.myname, u"ミナト");
  r = run(pa, {box::kPrivacy});
  EXPECT_EQ(r.pa, PacketBuilder(id::kOwnCharacter).dword(77).dword(88).dword(0).byte(1).str(u8(u"（自キャラ名）")).body());
  // The packet shows the mask while the own character keeps the real name; with the mask stored
  // instead, later messages would be searched for the wrong text.
  EXPECT_EQ(r.own.myname, u"ミナト");  // kept as received
}

struct OwnNameRow {
  const char* name;
  std::u16string myname;
  std::string message;
  std::string masked;
};

TEST(PacketFilterTest, OwnNameMaskingFirstOccurrenceOnly) {
  const std::string own = u8(u"（自キャラ名）");
  // An empty own name matches at the start of a text, so the mask is put in front of "abc" and
  // nothing is taken away. An empty text stays empty even then.
  const OwnNameRow rows[] = {
      {"twice", u"ミナト", "ミナトとミナト", own + "とミナト"},
      {"not there", u"ミナト", "こんにちは", "こんにちは"},
      {"before any 511", u"不明", "不明な点", own + "な点"},
      {"empty own name", u"", "abc", own + "abc"},
      {"empty own name, empty text", u"", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    for (std::int16_t packet : {id::kOpenChatReceived, id::kSystemMessage03ED}) {
      auto make = [&](const std::string& m) {
        PacketBuilder b(packet);
        // Open chat has its speaker in front of the text. The 42 keeps it clear of speaker -1,
        // whose texts follow rules of their own.
        if (packet == id::kOpenChatReceived) b.dword(42);
        return b.str(m).body();
      };
      EXPECT_EQ(run(make(r.message), {box::kOwnName}, 13000, own_named(r.myname)).pa, make(r.masked));
      EXPECT_EQ(run(make(r.message), {}, 13000, own_named(r.myname)).pa, make(r.message));
    }
    auto dialogue = [&](const std::string& m) {
      // The byte counts the strings that follow it. Each of them is masked at its own first
      // occurrence, while the string behind the word stays as it came.
      return PacketBuilder(id::kEventDialogue).dword(1).word(2).byte(2).str(m).str(m).word(3).str(r.message).body();
    };
    EXPECT_EQ(run(dialogue(r.message), {box::kOwnName}, 13000, own_named(r.myname)).pa,
              PacketBuilder(id::kEventDialogue).dword(1).word(2).byte(2).str(r.masked).str(r.masked).word(3)
                  .str(r.message).body());
  }
  // Other chat packets keep the own name.
  std::string shout = PacketBuilder(id::kShoutReceived).str("x").str("ミナト").body();
  EXPECT_EQ(run(shout, {box::kOwnName}, 13000, own_named(u"ミナト")).pa, shout);
}

struct SystemTextRow {
  const char* name;
  std::string message;
  std::string result;
};

// With privacy off, all that stands in front of a known phrase gives way to the mask, not just the
// name: in "used, either order" the words 薬を使用しました。 go as well. That rule needs both of its
// phrases, in whichever order. Where several rules fit, the later one decides: in "fourth rule
// decides" the text up to さんがあいさつ is replaced, and with it what the third rule matched.
TEST(PacketFilterTest, SystemTextsOfSpeakerMinusOne) {
  const std::string ch = u8(u"（キャラ名）");
  const SystemTextRow rows[] = {
      {"invite", "ソラさんをパーティーへ誘いました", ch + "さんをパーティーへ誘いました"},
      {"refused", "ソラさんはパーティーへの参加を拒否しました", ch + "さんはパーティーへの参加を拒否しました"},
      {"used, either order", "薬を使用しました。ソラさんに", ch + "さんに"},
      {"only one of the pair", "ソラさんに", "ソラさんに"},
      {"greeting", "ソラさんがあいさつをしています", ch + "さんがあいさつをしています"},
      {"fourth rule decides", "AさんにBを使用しましたCさんがあいさつをしています", ch + "さんがあいさつをしています"},
      {"rule 3 after rule 1", "Aさんをパーティーへ誘いましたBさんに薬を使用しました", ch + "さんに薬を使用しました"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto make = [](const std::string& m) { return PacketBuilder(id::kOpenChatReceived).dword(-1).str(m).body(); };
    EXPECT_EQ(run(make(r.message), {box::kPrivacy}).pa, make(r.result));
    EXPECT_EQ(run(make(r.message)).pa, make(r.message));
    // Speaker -1 belongs to no category, so switching off all three open-chat boxes neither
    // removes nor changes its texts.
    EXPECT_EQ(run(make(r.message), {box::kOpen, box::kPartner, box::kPlaced}).pa, make(r.message));
  }
  // The system-text rewrite replaces the own-name masking; with privacy on only the own name goes.
  auto make = [](const std::string& m) { return PacketBuilder(id::kOpenChatReceived).dword(-1).str(m).body(); };
  OwnCharacter me = own_named(u"ミナト");
  // Both boxes are off, and the result holds only the general mask: the own name went with
  // everything else in front of the phrase. With the own-name box alone, ソラ stays readable.
  EXPECT_EQ(run(make("ミナトとソラさんがあいさつをしています"), {box::kOwnName, box::kPrivacy}, 13000, me).pa,
            make(ch + "さんがあいさつをしています"));
  EXPECT_EQ(run(make("ミナトとソラさんがあいさつをしています"), {box::kOwnName}, 13000, me).pa,
            make(u8(u"（自キャラ名）") + "とソラさんがあいさつをしています"));
}

// A packet before and after masking with privacy off. The port matters only to the login rows; the
// others keep the default.
struct MaskRow {
  const char* name;
  std::string in, out;
  std::int16_t port = 13000;
};

// Where a row has fields behind a masked string, they must come out with their values intact
// although they now start elsewhere. That covers the counted names of packet 40, where the empty
// second name stays empty and the third is still masked.
TEST(PacketFilterTest, PrivacyMaskingMovesTheFieldsBehind) {
  const std::string ch = u8(u"（キャラ名）");
  // Logins depend on the port: packet 16 is masked on 12150 but not on 12000, packet 31 on 12200
  // but not on 12150. Packet 525 is masked for ids 1 to 9999, so 0 and 10000 stay. Some texts are
  // emptied instead of masked, as the last strings of 220, 6100 and 6370. In "1526 both, second
  // stands" the result still has everything from さんに on, so the second rule works from the text as
  // received, not from what the first made of it.
  const MaskRow rows[] = {
      {"16 on its port", PacketBuilder(16).str("acc").str("pw").body(), PacketBuilder(16).str("1234").str("password").body(), 12150},
      {"16 elsewhere", PacketBuilder(16).str("acc").str("pw").body(), PacketBuilder(16).str("acc").str("pw").body(), 12000},
      {"31 on 12200", PacketBuilder(31).str("acc").str("pw").body(), PacketBuilder(31).str("1234").str("password").body(), 12200},
      {"31 elsewhere", PacketBuilder(31).str("acc").str("pw").body(), PacketBuilder(31).str("acc").str("pw").body(), 12150},
      {"32 on 12000", PacketBuilder(32).dword(1).dword(0).body(), PacketBuilder(32).dword(1).dword(1234).body(), 12000},
      {"32 on 12100", PacketBuilder(32).dword(1).dword(0).body(), PacketBuilder(32).dword(1).dword(0).body(), 12100},
      {"40 with an empty name", PacketBuilder(40).byte(3).str("A").str("").str("B").body(),
       PacketBuilder(40).byte(3).str(ch).str("").str(ch).body()},
      {"525 id 1", PacketBuilder(525).dword(1).dword(2).str("N").body(), PacketBuilder(525).dword(1).dword(2).str(u8(u"（他キャラ名）")).body()},
      {"525 id 9999", PacketBuilder(525).dword(9999).dword(2).str("N").body(), PacketBuilder(525).dword(9999).dword(2).str(u8(u"（他キャラ名）")).body()},
      {"525 id 0", PacketBuilder(525).dword(0).dword(2).str("N").body(), PacketBuilder(525).dword(0).dword(2).str("N").body()},
      {"525 id 10000", PacketBuilder(525).dword(10000).dword(2).str("N").body(), PacketBuilder(525).dword(10000).dword(2).str("N").body()},
      {"220", PacketBuilder(220).dword(1).str("N").skip(12).str("hello").body(), PacketBuilder(220).dword(1).str(ch).skip(12).str("").body()},
      {"6625", PacketBuilder(6625).dword(1).dword(2).str("N").body(), PacketBuilder(6625).dword(1).dword(2).str(ch).body()},
      {"6862", PacketBuilder(6862).dword(1).dword(2).str("N").body(), PacketBuilder(6862).dword(1).dword(2).str(ch).body()},
      {"6865", PacketBuilder(6865).dword(1).dword(2).str("R").body(), PacketBuilder(6865).dword(1).dword(2).str(u8(u"（リング名）")).body()},
      {"8219", PacketBuilder(8219).str("C").body(), PacketBuilder(8219).str(u8(u"（飛空城名）")).body()},
      {"3000", PacketBuilder(3000).dword(1).str("x").byte(1).byte(2).byte(3).dword(4).str("G").body(),
       PacketBuilder(3000).dword(1).str("x").byte(1).byte(2).byte(3).dword(4).str(u8(u"（飛空庭／テント名）")).body()},
      {"1050", PacketBuilder(1050).dword(1).str("S").body(), PacketBuilder(1050).dword(1).str(u8(u"（看板）")).body()},
      {"1051 empty", PacketBuilder(1051).dword(1).str("").body(), PacketBuilder(1051).dword(1).str("").body()},
      {"1526 garden", PacketBuilder(1526).str("ソラさんの飛空庭").byte(1).byte(1).byte(1).str("x").body(),
       PacketBuilder(1526).str(ch + "さんの飛空庭").byte(1).byte(1).byte(1).str("x").body()},
      {"1526 both, second stands", PacketBuilder(1526).str("AさんにBさんの飛空庭を使用されました").byte(0).byte(0).body(),
       PacketBuilder(1526).str(ch + "さんにBさんの飛空庭を使用されました").byte(0).byte(0).body()},
      {"1526 only one of the pair", PacketBuilder(1526).str("を使用されました").byte(0).byte(0).body(),
       PacketBuilder(1526).str("を使用されました").byte(0).byte(0).body()},
      {"245", PacketBuilder(245).str("A").str("T").str("B").body(),
       PacketBuilder(245).str(ch).str(u8(u"（タイトル）")).str(u8(u"（本文）")).body()},
      {"247", PacketBuilder(247).skip(12).str("A").str("T").str("B").body(),
       PacketBuilder(247).skip(12).str(ch).str(u8(u"（タイトル）")).str(u8(u"（本文）")).body()},
      {"500", PacketBuilder(500).skip(8).str("A").str("B").body(), PacketBuilder(500).skip(8).str(ch).str(u8(u"（本文）")).body()},
      {"211", PacketBuilder(211).dword(1).str("A").body(), PacketBuilder(211).dword(1).str(ch).body()},
      {"6602", PacketBuilder(6602).dword(1).str("A").body(), PacketBuilder(6602).dword(1).str(ch).body()},
      {"8000", PacketBuilder(8000).dword(1).str("A").body(), PacketBuilder(8000).dword(1).str(ch).body()},
      {"8006", PacketBuilder(8006).str("A").body(), PacketBuilder(8006).str(ch).body()},
      {"6100", PacketBuilder(6100).skip(18).str("G").str("T").body(), PacketBuilder(6100).skip(18).str(u8(u"（ゴーレム）")).str("").body()},
      {"6370", PacketBuilder(6370).dword(1).str("G").str("T").body(), PacketBuilder(6370).dword(1).str(u8(u"（ゴーレム）")).str("").body()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(run(r.in, {box::kPrivacy}, r.port).pa, r.out);
  }
}

// With privacy on, the account stays and the password alone is replaced. The ports used here,
// 12100 for packet 16 and 12000 for packet 31, are login ports besides those in the rows above.
TEST(PacketFilterTest, PasswordIsMaskedWhateverThePrivacyBox) {
  EXPECT_EQ(run(PacketBuilder(16).str("acc").str("pw").body(), {}, 12100).pa,
            PacketBuilder(16).str("acc").str("password").body());
  EXPECT_EQ(run(PacketBuilder(31).str("acc").str("pw").body(), {}, 12000).pa,
            PacketBuilder(31).str("acc").str("password").body());
  // Not a login outside its ports.
  EXPECT_EQ(run(PacketBuilder(31).str("acc").str("pw").body(), {}, 13000).pa, PacketBuilder(31).str("acc").str("pw").body());
}

}  // namespace
}  // namespace torv
