#include <algorithm>

#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

void directory_lesson(std::int16_t packet, const PacketFields& f, DirectoryLesson& lesson) {
  lesson.ids.clear();
  std::size_t names = 0;
  auto name = [&](const std::u16string& n) {
    if (lesson.names.size() <= names) lesson.names.emplace_back();
    lesson.names[names++].assign(n);
  };
  switch (packet) {
    case id::kOwnCharacter: name(f.text(Field::name)); break;
    case id::kOtherCharacter:
    case id::kCharacterRecord:
      lesson.ids.push_back(f.number(Field::character));
      name(f.text(Field::name));
      break;
    case id::kMemberList:
      f.each_number(Field::character, [&](std::int32_t character) { lesson.ids.push_back(character); });
      f.each_text(Field::name, name);
      break;
    default: break;
  }
  lesson.names.resize(names);
}

void directory_privacy_lines(std::int16_t packet, const PacketFields& f, std::u16string& out) {
  switch (packet) {
    case id::kOwnCharacter:
      out += u"キャラ名 : ";
      out += f.text(Field::name);
      out += u" (";
      append_number_text(out, f.number(Field::second_id));
      out += u" )";
      out += kLineEnd;
      return;
    case id::kOtherCharacter:
      if (speaker_id::is_character(f.number(Field::character))) {
        out += u"他キャラ : ";
        out += f.text(Field::name);
        out += kLineEnd;
      }
      return;
    default: return;
  }
}

namespace {

template <class Names>
void learn(std::int16_t packet, std::span<const std::int32_t> ids, const Names& names, RenderState& st) {
  switch (packet) {
    case id::kOwnCharacter:
      st.dpname.assign(names[0]);
      st.directory.post_svid(st.own.myid, st.dpname);
      return;
    case id::kOtherCharacter:
    case id::kCharacterRecord: st.directory.post_svid(ids[0], names[0]); return;
    case id::kMemberList: {
      // Names beyond this packet's ids take the ids earlier lists left in
      // their slots.
      if (st.member_ids.size() < ids.size()) st.member_ids.resize(ids.size(), 0);
      std::copy(ids.begin(), ids.end(), st.member_ids.begin());
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (st.member_ids.size() <= i) st.member_ids.resize(i + 1, 0);
        if (st.member_names.size() <= i) st.member_names.resize(i + 1);
        st.member_names[i].assign(names[i]);
        st.directory.post_svid(st.member_ids[i], st.member_names[i]);
      }
      return;
    }
    default: return;
  }
}

}  // namespace

void directory_learn(std::int16_t packet, std::span<const std::int32_t> ids,
                     std::span<const std::u16string_view> names, RenderState& st) {
  learn(packet, ids, names, st);
}

namespace {

// directory_lesson and directory_privacy_lines at once, straight from the
// packet with its id fixed: each name is decoded once, into its lesson slot.
template <std::int16_t P>
void read_lesson(FieldCursor& c, DirectoryLesson& lesson, std::u16string* privacy) {
  lesson.ids.clear();
  std::size_t names = 0;
  std::int32_t second_id = 0;
  walk_fields_of<P>(c, FieldVisitor{[&](Field) {
                                      if (lesson.names.size() <= names) lesson.names.emplace_back();
                                      std::u16string& name = lesson.names[names++];
                                      name.clear();
                                      c.append_str(name);
                                    },
                                    [&](Field f, std::int32_t v) {
                                      if (f == Field::character) lesson.ids.push_back(v);
                                      else if (f == Field::second_id) second_id = v;
                                    }});
  lesson.names.resize(names);
  if (!privacy) return;
  std::u16string& out = *privacy;
  if constexpr (P == id::kOwnCharacter) {
    out += u"キャラ名 : ";
    out += lesson.names[0];
    out += u" (";
    append_number_text(out, second_id);
    out += u" )";
    out += kLineEnd;
  } else if constexpr (P == id::kOtherCharacter) {
    if (!speaker_id::is_character(lesson.ids[0])) return;
    out += u"他キャラ : ";
    out += lesson.names[0];
    out += kLineEnd;
  }
}

}  // namespace

void directory_pre_pass(std::int16_t packet, RenderState& st, View view, std::u16string& out) {
  thread_local DirectoryLesson lesson;  // its buffers serve packet after packet
  std::u16string* privacy = view == View::privacy ? &out : nullptr;
  switch (packet) {
    case id::kOwnCharacter: read_lesson<id::kOwnCharacter>(st.cursor, lesson, privacy); break;
    case id::kOtherCharacter: read_lesson<id::kOtherCharacter>(st.cursor, lesson, privacy); break;
    case id::kMemberList: read_lesson<id::kMemberList>(st.cursor, lesson, privacy); break;
    case id::kCharacterRecord: read_lesson<id::kCharacterRecord>(st.cursor, lesson, privacy); break;
    default: return;
  }
  learn(packet, lesson.ids, lesson.names, st);
}

}  // namespace torv
