// A packet whose id is in a view's unshown set must add nothing to that view
// and teach the directory nothing, whatever its fields hold: so that a render can
// count a line of them as kept without reading it.
#include "render/unshown_ids.h"

#include <gtest/gtest.h>

#include "log/hex.h"
#include "log/packet_ids.h"
#include "render/sections.h"

namespace torv {
namespace {

struct LoudChat final : ChatState {
  void append_own_name(std::u16string& out) override { out += u"<own>"; }
  void append_speaker_label(std::u16string& out, std::int32_t) override { out += u"<speaker>"; }
};

bool same_state(const RenderState& a, const RenderState& b) {
  return a.own == b.own && a.dpname == b.dpname && a.member_ids == b.member_ids &&
         a.member_names == b.member_names && a.choice_numbers == b.choice_numbers &&
         a.directory.count() == b.directory.count();
}

TEST(UnshownIdsTest, NoViewShowsThemAndTheDirectoryLearnsNothing) {
  // Bodies that read as strings, counts and ids in every field.
  const std::string tails[] = {std::string(8, '0') + "0103" + std::string(40, '3') + "FFFFFFFF02414243",
                               "0227E38182E38182" + std::string(200, '1')};
  const RenderState fresh;
  int failures = 0;
  for (View view : {View::chat, View::event, View::privacy, View::name}) {
    IdSet unshown = IdSet::all();
    remove_ids_read_in(view, unshown);
    for (int i = -32768; i <= 32767 && failures < 5; ++i) {
      const auto id = static_cast<std::int16_t>(i);
      if (!unshown.has(id)) continue;
      for (const std::string& tail : tails) {
        RenderState st;
        st.cursor.pa = integer_to_hex(id) + tail;
        st.cursor.begin();
        std::u16string out;
        EXPECT_FALSE(directory_pre_pass_learns(id));
        directory_pre_pass(id, st, view, out);
        LoudChat chat;
        switch (view) {
          case View::chat: chat_section(id, st.cursor, chat, out); break;
          case View::event: event_section(id, st, out); break;
          case View::privacy: privacy_section(id, st, 12000, out); break;
          case View::name: name_section(id, st, out); break;
        }
        if (!out.empty() || !same_state(st, fresh)) {
          ADD_FAILURE() << "id " << id << " shows in view " << static_cast<int>(view);
          ++failures;
        }
      }
    }
  }
  IdSet unshown = IdSet::all();
  remove_shown_ids(unshown);
  for (std::int16_t known : {packet_id::kOwnCharacter, packet_id::kOpenChatReceived, packet_id::kMemberList,
                             packet_id::kChoiceSent, packet_id::kFlyingCastle}) {
    EXPECT_FALSE(unshown.has(known)) << known;
  }
  EXPECT_TRUE(unshown.has(0x1234));
  // The event view reads no chat room packet, yet learns from the directory's.
  IdSet event = IdSet::all();
  remove_ids_read_in(View::event, event);
  EXPECT_TRUE(event.has(packet_id::kChatRoomSent));
  EXPECT_FALSE(event.has(packet_id::kMemberList));
}

}  // namespace
}  // namespace torv
