// Over many generated logs and random box settings: what the filter promises,
// no more.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "filter/filtered_save.h"
#include "log/codec.h"
#include "log/hex.h"
#include "log/packet_ids.h"
#include "log_generator.h"
#include "render/render_pass.h"
#include "support/temp_dir.h"

namespace torv {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

std::vector<std::string> packets_of(const std::string& path) {
  LogStreamState s;
  LogReader r(s);
  EXPECT_TRUE(r.open_input(path));
  std::vector<std::string> out;
  std::string pa;
  while (!r.input_ended()) {
    if (r.next_packet(pa)) out.push_back(pa);
  }
  return out;
}

// The packets the filter keeps, in order, as the save pass sees them.
std::vector<std::string> kept(const std::string& path, const FilterSettings& s, OwnCharacter own) {
  LogStreamState st;
  LogReader r(st);
  EXPECT_TRUE(r.open_input(path));
  std::vector<std::string> out;
  FieldCursor c;
  while (!r.input_ended()) {
    r.next_packet(c.pa);
    filter(c, s, r.server_port(), own);
    if (!c.pa.empty()) out.push_back(c.pa);
  }
  return out;
}

// Names and values that masking must never let through.
const char* const kSecrets[] = {"ソラ", "カエデ", "ハルカ", "Kuro", "ユウキ", "アオイ", "hunter2", "s3cret!", "件名",
                                "お知らせ", "露店やってます", "空の庭", "天空城", "星の輪", "ゴレ", "カタログ", "フレンドです"};

// Packets whose strings masking replaces, every one.
const std::set<std::int16_t> kMaskedWhole = {
    packet_id::kMailSent,       packet_id::kMailReceived,       packet_id::kFriendEntry,
    packet_id::kGolem,          packet_id::kGolemCatalogue,     packet_id::kFlyingCastle,
    packet_id::kRingName,       packet_id::kParty,              packet_id::kRingRoster,
    packet_id::kBlockSent,      packet_id::kBlockReceived,      packet_id::kPartyInvitation,
    packet_id::kFriendRequest,  packet_id::kCharacterSelection, packet_id::kAccountLoginBranch,
    packet_id::kAccountLoginMain,
};

// Packets where the string behind the fields skipped here is a name and free
// text follows it, which may quote a name as text.
const std::map<std::int16_t, void (*)(FieldCursor&)> kNameThenText = {
    {packet_id::kFlyingGarden,
     [](FieldCursor& c) {
       c.get_dword();
       c.get_str();
       c.get_byte();
       c.get_byte();
       c.get_byte();
       c.get_dword();
     }},
    {packet_id::kShoutReceived, [](FieldCursor&) {}},
    {packet_id::kWhisperReceived, [](FieldCursor&) {}},
    {packet_id::kChatRoomReceived, [](FieldCursor&) {}},
};

TEST(FilterPropertyTest, SavedLogsKeepThePromises) {
  std::mt19937 rng(11);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    gen::Options o;
    o.seed = static_cast<std::uint64_t>(round) + 1;
    o.lines = 150;
    const std::string log = gen::generate_text(o);
    write_file(dir.path("in.log"), log);

    FilterSettings s;
    for (int b : {0, 1, 3, 4, 5, 6, 8, 11, 12, 13, 14}) s.value[static_cast<std::size_t>(b)] = static_cast<int>(rng() % 2);
    if (round % 3 == 0) s = FilterSettings{};
    if (round % 3 == 1) s.value[box::kPrivacy] = s.value[box::kOwnName] = 0;

    std::string error;
    OwnCharacter own = own_character_after_pass(dir.path("in.log"), &error);
    OwnCharacter save_own = own;
    SaveResult r = save_filtered(dir.path("in.log"), dir.path("out.log"), s, save_own);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(read_file(dir.path("in.log")), log);  // the source is never touched

    const auto saved = packets_of(dir.path("out.log"));
    EXPECT_EQ(saved, kept(dir.path("in.log"), s, own));

    // Render and save agree on which packets survive (the render pass
    // starts from "不明", so compare with the same start).
    RenderState st;
    RenderResult rr = render_log(dir.path("in.log"), u"h", static_cast<View>(round % 4), s, st);
    ASSERT_TRUE(rr.ok);
    EXPECT_EQ(rr.kept, kept(dir.path("in.log"), s, OwnCharacter{}).size());

    if (s.value == FilterSettings{}.value) {
      // Same packets in the same order, the password alone masked.
      auto source = packets_of(dir.path("in.log"));
      ASSERT_EQ(saved.size(), source.size());
      for (std::size_t i = 0; i < saved.size(); ++i) {
        std::int16_t packet = hex_to_integer(source[i].substr(0, 4));
        if (packet != packet_id::kAccountLoginBranch && packet != packet_id::kAccountLoginMain) {
          EXPECT_EQ(saved[i], source[i]);
        }
      }
    }
    const std::string out = read_file(dir.path("out.log"));
    for (const char* pw : {"hunter2", "s3cret!"}) {
      std::string hex;
      for (char ch : std::string(pw)) hex += byte_to_hex(static_cast<std::uint8_t>(ch));
      EXPECT_EQ(out.find(hex), std::string::npos) << pw;
    }
    if (s.off(box::kPrivacy)) {
      for (const char* secret : kSecrets) {
        std::string hex;
        for (char ch : std::string(secret)) hex += byte_to_hex(static_cast<std::uint8_t>(ch));
        // Chat messages may quote a name as text; names and values only
        // ever stand in their own fields, which these packets check.
        for (const auto& p : saved) {
          std::int16_t packet = hex_to_integer(p.substr(0, 4));
          if (auto named = kNameThenText.find(packet); named != kNameThenText.end()) {
            FieldCursor c;
            c.pa = p;
            c.begin();
            named->second(c);
            std::u16string v = c.get_str();
            EXPECT_TRUE(v.empty() || v[0] == u'（') << p;
          } else if (kMaskedWhole.count(packet)) {
            EXPECT_EQ(p.find(hex), std::string::npos) << secret << " in " << p;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace torv
