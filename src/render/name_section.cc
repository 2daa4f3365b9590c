#include <vector>

#include "filter/packet_filter.h"
#include "log/packet_ids.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

void name_section(std::int16_t packet, RenderState& st, std::u16string& out) {
  FieldCursor& c = st.cursor;
  auto matches = [&](std::u16string_view text) { return find_text(text, st.dpname) != 0; };
  switch (packet) {
    case id::kEventDialogue: {
      c.get_dword();
      c.get_integer();
      int count = c.get_byte();
      std::vector<std::u16string> lines;
      lines.reserve(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) lines.push_back(c.get_str());
      c.get_integer();
      std::u16string title = c.get_str();
      for (const auto& l : lines) {
        if (!matches(l)) continue;
        out += u" r (イベント) ";
        out += title;
        out += u" : ";
        out += kLineEnd;
        out += u'\t';
        out += l;
        out += kLineEnd;
      }
      return;
    }
    case id::kOpenChatReceived: {
      std::int32_t speaker = c.get_dword();
      std::u16string message = c.get_str();
      if (!matches(message)) return;
      if (speaker == -1) out += u" r (オ-1) ";
      else if (speaker == 0) out += u" r (オ-0) ";
      else if (speaker >= 1 && speaker <= 9999) return;
      else {
        out += u" r (オ) ";
        st.directory.append_speaker_label(out, speaker);
      }
      out += message;
      out += kLineEnd;
      return;
    }
    case id::kSystemMessage03ED: {
      std::u16string message = c.get_str();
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
