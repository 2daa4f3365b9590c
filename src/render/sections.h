// The steps a render pass runs for every packet that survives the filter,
// with the cursor just behind the packet id. Each appends the packet's
// rendered lines, every one ended by CR LF, to out.
#pragma once

#include <cstdint>
#include <string>

#include "render/render_state.h"

namespace torv {

// Learns ids and names from 511, 525, 7151 and 7171 whatever the view, and
// writes the privacy lines of 511 and 525 when that view is selected.
void directory_pre_pass(std::int16_t id, RenderState& st, View view, std::u16string& out);
// The ids directory_pre_pass learns from; it leaves every other packet alone.
bool directory_pre_pass_learns(std::int16_t id);
// The two things a chat line takes from the pass's state, asked for here so
// that lines can also be built away from that state and completed later.
struct ChatState {
  virtual ~ChatState() = default;
  virtual void append_own_name(std::u16string& out) = 0;
  // The speaker's name and " : ".
  virtual void append_speaker_label(std::u16string& out, std::int32_t speaker) = 0;
};
void chat_section(std::int16_t id, FieldCursor& c, ChatState& st, std::u16string& out);
void event_section(std::int16_t id, RenderState& st, std::u16string& out);
void privacy_section(std::int16_t id, RenderState& st, std::int16_t server_port, std::u16string& out);
void name_section(std::int16_t id, RenderState& st, std::u16string& out);

}  // namespace torv
