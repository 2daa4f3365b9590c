/*
 * Names that packets teach are decoded once into a DirectoryLesson and then applied.
 * directory_pre_pass() does both for one packet: read_directory_lesson() walks the fields at
 * st.cursor, the privacy view gets its line from the lesson, and the learn template carries the
 * names into st. directory_learn() enters through that same template with names its caller already
 * holds. LearnedNames::learn() follows similar rules without a RenderState, so it drops all it
 * holds when a lesson cannot be resolved from its own ids.
 */
#include <algorithm>

#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "render/line_buffer.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

void directory_privacy_lines(std::int16_t packet, const DirectoryLesson& lesson, std::u16string& out) {
  switch (packet) {
    case id::kOwnCharacter:
      out += u"キャラ名 : ";
      out += lesson.names[0];
      out += u" (";
      append_number_text(out, lesson.second_id);
      out += u" )";
      out += kLineEnd;
      return;
    case id::kOtherCharacter:
      // Other ids get no line here, though directory_pre_pass() still teaches their name.
      if (speaker_id::is_character(lesson.ids[0])) {
        static constexpr Piece kLabel = u"他キャラ : ", kEnd = u"\r\n";
        LineBuffer<true> line(out);
        line.put(kLabel);
        line.put(std::u16string_view(lesson.names[0]));
        line.put(kEnd);
        line.flush();
      }
      return;
    default: return;
  }
}

namespace {

// kLater: the names wait to be entered a few at a time (Directory::post_later),
// for a caller that fetched nothing ahead.
template <bool kLater, class Names>
void learn(std::int16_t packet, std::span<const std::int32_t> ids, const Names& names, RenderState& st) {
  auto post = [&st](std::int32_t id, std::u16string_view n) {
    if constexpr (kLater) st.directory.post_later(id, n);
    else st.directory.post_svid(id, n);
  };
  switch (packet) {
    case id::kOwnCharacter:
      st.dpname.assign(names[0]);
      // The id comes from the state, not from the lesson: the name goes to whatever id st.own.myid
      // holds when this runs.
      post(st.own.myid, st.dpname);
      return;
    case id::kOtherCharacter:
    case id::kCharacterRecord: post(ids[0], names[0]); return;
    case id::kMemberList: {
      // Names beyond this packet's ids take the ids earlier lists left in
      // their slots.
      if (st.member_ids.size() < ids.size()) st.member_ids.resize(ids.size(), 0);
      // Only the first ids.size() slots are overwritten. After a list with ids 10, 20, 30, one
      // with ids 40, 50 and three names leaves 40, 50, 30, so the third name is posted for 30.
      std::copy(ids.begin(), ids.end(), st.member_ids.begin());
      for (std::size_t i = 0; i < names.size(); ++i) {
        // A slot no list has filled holds id 0, and its name is posted under 0.
        if (st.member_ids.size() <= i) st.member_ids.resize(i + 1, 0);
        if (st.member_names.size() <= i) st.member_names.resize(i + 1);
        st.member_names[i].assign(names[i]);
        post(st.member_ids[i], st.member_names[i]);
      }
      return;
    }
    default: return;
  }
}

}  // namespace

void LearnedNames::learn(std::int16_t packet, std::span<const std::int32_t> ids,
                         std::span<const std::u16string> names) {
  switch (packet) {
    case id::kOtherCharacter:
    case id::kCharacterRecord:
      if (ids.empty() || names.empty()) return forget();
      return post(ids[0], names[0]);
    case id::kMemberList:
      // Checked before the first post: the surplus names belong to ids of earlier lists, which are
      // not kept here. Surplus ids are harmless and stay unnamed.
      if (names.size() > ids.size()) return forget();
      for (std::size_t i = 0; i < names.size(); ++i) post(ids[i], names[i]);
      return;
    // The own character's lesson ends here too, since its id stands only in RenderState.
    default: return forget();
  }
}

void directory_learn(std::int16_t packet, std::span<const std::int32_t> ids,
                     std::span<const std::u16string_view> names, RenderState& st) {
  learn<false>(packet, ids, names, st);
}

namespace {

// Each name decoded once, into its slot.
template <std::int16_t P>
void read_lesson(FieldCursor& c, DirectoryLesson& lesson) {
  // The names are not cleared along with the ids: their strings are overwritten one by one, so
  // that their buffers are reused.
  lesson.ids.clear();
  lesson.second_id = 0;
  std::size_t names = 0;
  walk_fields_of<P>(c, FieldVisitor{[&](Field) {
                                      if (lesson.names.size() <= names) lesson.names.emplace_back();
                                      std::u16string& name = lesson.names[names++];
                                      // append_str() adds to what is there, so a name left from an
                                      // earlier lesson must go first.
                                      name.clear();
                                      c.append_str(name);
                                    },
                                    [&](Field f, std::int32_t v) {
                                      if (f == Field::character) lesson.ids.push_back(v);
                                      else if (f == Field::second_id) lesson.second_id = v;
                                    }});
  // Cuts off names left from a longer lesson: after five names, a packet with two keeps the first
  // two.
  lesson.names.resize(names);
}

}  // namespace

void read_directory_lesson(std::int16_t packet, FieldCursor& c, DirectoryLesson& lesson) {
  switch (packet) {
    case id::kOwnCharacter: return read_lesson<id::kOwnCharacter>(c, lesson);
    case id::kOtherCharacter: return read_lesson<id::kOtherCharacter>(c, lesson);
    case id::kMemberList: return read_lesson<id::kMemberList>(c, lesson);
    case id::kCharacterRecord: return read_lesson<id::kCharacterRecord>(c, lesson);
    default:
      lesson.ids.clear();
      lesson.names.clear();
      return;
  }
}

void directory_pre_pass(std::int16_t packet, RenderState& st, View view, std::u16string& out) {
  // Must come before the read, so that a packet teaching nothing leaves st.cursor where it is.
  if (!directory_pre_pass_learns(packet)) return;
  thread_local DirectoryLesson lesson;  // its buffers serve packet after packet
  read_directory_lesson(packet, st.cursor, lesson);
  if (view == View::privacy) directory_privacy_lines(packet, lesson, out);
  learn<true>(packet, lesson.ids, lesson.names, st);
}

}  // namespace torv
