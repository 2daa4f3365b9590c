#include "log/packet_ids.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

bool directory_pre_pass_learns(std::int16_t packet) {
  return packet == id::kOwnCharacter || packet == id::kOtherCharacter || packet == id::kMemberList ||
         packet == id::kCharacterRecord;
}

void directory_pre_pass(std::int16_t packet, RenderState& st, View view, std::u16string& out) {
  FieldCursor& c = st.cursor;
  switch (packet) {
    case id::kOwnCharacter: {
      c.get_dword();
      std::int32_t second = c.get_dword();
      c.get_dword();
      c.get_byte();
      st.dpname = c.get_str();
      st.directory.post_svid(st.own.myid, st.dpname);
      if (view == View::privacy) {
        out += u"キャラ名 : ";
        out += st.dpname;
        out += u" (";
        append_number_text(out, second);
        out += u" )";
        out += kLineEnd;
      }
      return;
    }
    case id::kOtherCharacter: {
      std::int32_t character = c.get_dword();
      c.get_dword();
      std::u16string name = c.get_str();
      if (view == View::privacy && character >= 1 && character <= 9999) {
        out += u"他キャラ : ";
        out += name;
        out += kLineEnd;
      }
      st.directory.post_svid(character, std::move(name));
      return;
    }
    case id::kMemberList: {
      c.get_dword();
      std::size_t ids = c.get_byte();
      if (st.member_ids.size() < ids) st.member_ids.resize(ids, 0);
      for (std::size_t i = 0; i < ids; ++i) st.member_ids[i] = c.get_dword();
      for (int list = 0; list < 2; ++list) {
        int n = c.get_byte();
        for (int i = 0; i < n; ++i) c.get_dword();
      }
      c.skip_bytes(c.get_byte());
      for (int list = 0; list < 7; ++list) c.skip_bytes(2 * c.get_byte());
      std::size_t names = c.get_byte();
      if (st.member_ids.size() < names) st.member_ids.resize(names, 0);
      if (st.member_names.size() < names) st.member_names.resize(names);
      for (std::size_t i = 0; i < names; ++i) {
        st.member_names[i] = c.get_str();
        st.directory.post_svid(st.member_ids[i], st.member_names[i]);
      }
      return;
    }
    case id::kCharacterRecord: {
      std::int32_t character = c.get_dword();
      c.get_dword();
      c.get_dword();
      c.get_byte();
      c.skip_bytes(14);
      st.directory.post_svid(character, c.get_str());
      return;
    }
    default:
      return;
  }
}

}  // namespace torv
