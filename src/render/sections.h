// The steps a render pass runs for every packet that survives the filter,
// with the cursor just behind the packet id. Each appends the packet's
// rendered lines, every one ended by CR LF, to out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "render/render_state.h"

namespace torv {

// An open-chat packet's speaker (none where the packet ends before it), with
// its message in `message` only where `wanted(speaker)`: a view that leaves
// most speakers out reads no text for them.
template <class Wanted>
std::optional<std::int32_t> read_open_chat(FieldCursor& c, std::u16string& message, Wanted wanted) {
  std::optional<std::int32_t> speaker;
  bool read = false;
  message.clear();
  walk_fields_of<packet_id::kOpenChatReceived>(c, FieldVisitor{[&](Field) {
                                                  if (read) c.append_str(message);
                                                },
                                                [&](Field, std::int32_t v) {
                                                  speaker = v;
                                                  read = wanted(v);
                                                }});
  return speaker;
}

// Learns ids and names from 511, 525, 7151 and 7171 whatever the view, and
// writes the privacy lines of 511 and 525 when that view is selected.
void directory_pre_pass(std::int16_t id, RenderState& st, View view, std::u16string& out);
// The ids directory_pre_pass learns from; it leaves every other packet alone.
// Inline: asked for every packet shown, and nearly always false.
inline bool directory_pre_pass_learns(std::int16_t id) {
  return id == packet_id::kOwnCharacter || id == packet_id::kOtherCharacter || id == packet_id::kMemberList ||
         id == packet_id::kCharacterRecord;
}
// directory_pre_pass in two halves, so that the packet can be read away from
// the pass's state: what one of those packets teaches (read from c, behind
// the id)...
struct DirectoryLesson {
  std::vector<std::int32_t> ids;
  std::vector<std::u16string> names;
  std::int32_t second_id = 0;  // 511's, for its privacy line
};
void read_directory_lesson(std::int16_t id, FieldCursor& c, DirectoryLesson& lesson);
// ...its privacy lines, which come from the packet alone...
void directory_privacy_lines(std::int16_t id, const DirectoryLesson& lesson, std::u16string& out);
// ...and the lesson taken in, in file order.
void directory_learn(std::int16_t id, std::span<const std::int32_t> ids, std::span<const std::u16string_view> names,
                     RenderState& st);

// The two things a chat line takes from the pass's state, asked for here so
// that lines can also be built away from that state and completed later.
struct ChatState {
  virtual ~ChatState() = default;
  virtual void append_own_name(std::u16string& out) = 0;
  // The speaker's name and " : ".
  virtual void append_speaker_label(std::u16string& out, std::int32_t speaker) = 0;
};
// The pass's own state.
class PassChat final : public ChatState {
 public:
  explicit PassChat(RenderState& st) : st_(st) {}
  void append_own_name(std::u16string& out) override { out += st_.dpname; }
  void append_speaker_label(std::u16string& out, std::int32_t speaker) override {
    st_.directory.append_speaker_label(out, speaker);
  }

 private:
  RenderState& st_;
};

void chat_section(std::int16_t id, FieldCursor& c, ChatState& st, std::u16string& out);
// The event view reads the numbers earlier choices left behind for 1526
// alone (see RenderState::choice_numbers).
void event_section(std::int16_t id, FieldCursor& c, std::vector<std::uint8_t>& choice_numbers, ChatState& st,
                   std::u16string& out);
void privacy_section(std::int16_t id, FieldCursor& c, ChatState& st, std::int16_t server_port, std::u16string& out);
// The name view shows a line only where its text holds the own name, which
// may be known only later: each candidate line asks where to go.
struct NameLines {
  virtual ~NameLines() = default;
  // Where the lines shown for `text` go; nullptr when they are not shown.
  virtual std::u16string* candidate(std::u16string_view text) = 0;
  // The candidate's lines are written.
  virtual void done() {}
  virtual ChatState& chat() = 0;
};
// Candidates decided at once against the pass's own name.
class PassNameLines final : public NameLines {
 public:
  // chat: where the lines' state comes from, when not the pass's own.
  PassNameLines(RenderState& st, std::u16string& out, ChatState* chat = nullptr)
      : st_(st), out_(out), own_chat_(st), chat_(chat ? *chat : own_chat_) {}
  std::u16string* candidate(std::u16string_view text) override;
  ChatState& chat() override { return chat_; }

 private:
  RenderState& st_;
  std::u16string& out_;
  PassChat own_chat_;
  ChatState& chat_;
};
void name_section(std::int16_t id, FieldCursor& c, NameLines& lines);
void name_section(std::int16_t id, RenderState& st, std::u16string& out);

inline void event_section(std::int16_t id, RenderState& st, std::u16string& out) {
  PassChat chat(st);
  event_section(id, st.cursor, st.choice_numbers, chat, out);
}
inline void privacy_section(std::int16_t id, RenderState& st, std::int16_t server_port, std::u16string& out) {
  PassChat chat(st);
  privacy_section(id, st.cursor, chat, server_port, out);
}

}  // namespace torv
