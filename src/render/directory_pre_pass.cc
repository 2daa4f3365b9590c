#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

bool directory_pre_pass_learns(std::int16_t packet) {
  return packet == id::kOwnCharacter || packet == id::kOtherCharacter || packet == id::kMemberList ||
         packet == id::kCharacterRecord;
}

void directory_pre_pass(std::int16_t packet, RenderState& st, View view, std::u16string& out) {
  if (!directory_pre_pass_learns(packet)) return;
  PacketFields& f = st.fields;
  f.read(packet, st.cursor);
  switch (packet) {
    case id::kOwnCharacter:
      st.dpname = f.text(Field::name);
      st.directory.post_svid(st.own.myid, st.dpname);
      if (view == View::privacy) {
        out += u"キャラ名 : ";
        out += st.dpname;
        out += u" (";
        append_number_text(out, f.number(Field::second_id));
        out += u" )";
        out += kLineEnd;
      }
      return;
    case id::kOtherCharacter: {
      const std::int32_t character = f.number(Field::character);
      const std::u16string& name = f.text(Field::name);
      if (view == View::privacy && speaker_id::is_character(character)) {
        out += u"他キャラ : ";
        out += name;
        out += kLineEnd;
      }
      st.directory.post_svid(character, name);
      return;
    }
    case id::kMemberList: {
      // Names beyond this packet's ids take the ids earlier lists left in
      // their slots.
      std::size_t i = 0;
      f.each_number(Field::character, [&](std::int32_t character) {
        if (st.member_ids.size() <= i) st.member_ids.resize(i + 1, 0);
        st.member_ids[i++] = character;
      });
      i = 0;
      f.each_text(Field::name, [&](const std::u16string& name) {
        if (st.member_ids.size() <= i) st.member_ids.resize(i + 1, 0);
        if (st.member_names.size() <= i) st.member_names.resize(i + 1);
        st.member_names[i] = name;
        st.directory.post_svid(st.member_ids[i], st.member_names[i]);
        ++i;
      });
      return;
    }
    case id::kCharacterRecord:
      st.directory.post_svid(f.number(Field::character), f.text(Field::name));
      return;
    default:
      return;
  }
}

}  // namespace torv
