#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "log/text_search.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

void name_section(std::int16_t packet, RenderState& st, std::u16string& out) {
  if (packet != id::kEventDialogue && packet != id::kOpenChatReceived && packet != id::kSystemMessage03ED) return;
  PacketFields& f = st.fields;
  f.read(packet, st.cursor);
  auto matches = [&](std::u16string_view text) { return find_text(text, st.dpname) != 0; };
  switch (packet) {
    case id::kEventDialogue: {
      const std::u16string& title = f.text(Field::title);
      f.each_text(Field::line, [&](const std::u16string& l) {
        if (!matches(l)) return;
        out += u" r (イベント) ";
        out += title;
        out += u" : ";
        out += kLineEnd;
        out += u'\t';
        out += l;
        out += kLineEnd;
      });
      return;
    }
    case id::kOpenChatReceived: {
      const std::int32_t speaker = f.number(Field::speaker);
      const std::u16string& message = f.text(Field::message);
      if (!matches(message)) return;
      if (speaker == speaker_id::kSystem) out += u" r (オ-1) ";
      else if (speaker == speaker_id::kAnnounce) out += u" r (オ-0) ";
      else if (speaker_id::is_character(speaker)) return;
      else {
        out += u" r (オ) ";
        st.directory.append_speaker_label(out, speaker);
      }
      out += message;
      out += kLineEnd;
      return;
    }
    case id::kSystemMessage03ED: {
      const std::u16string& message = f.text(Field::message);
      if (!matches(message)) return;
      out += u" r (シ-03ED) ";
      out += message;
      out += kLineEnd;
      return;
    }
    default:
      return;
  }
}

}  // namespace torv
