#include <vector>

#include "filter/packet_filter.h"
#include "log/packet_ids.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

void event_section(std::int16_t packet, RenderState& st, std::u16string& out) {
  FieldCursor& c = st.cursor;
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
      out += u" r (イベント) ";
      out += title;
      out += u" : ";
      out += kLineEnd;
      for (const auto& l : lines) {
        out += u'\t';
        out += l;
        out += kLineEnd;
      }
      return;
    }
    case id::kChoiceOffered: {
      std::u16string question = c.get_str();
      int numbers = c.get_byte();
      for (int i = 0; i < numbers; ++i) st.choice_numbers[static_cast<std::size_t>(i)] = c.get_byte();
      int texts = c.get_byte();
      out += u" r (選択肢) ";
      out += question;
      out += u" : ";
      out += kLineEnd;
      for (int i = 0; i < texts; ++i) {
        out += u'\t';
        append_number_text(out, st.choice_numbers[static_cast<std::size_t>(i)]);
        out += u" : ";
        out += c.get_str();
        out += kLineEnd;
      }
      return;
    }
    case id::kChoiceSent:
      out += u" s (選択肢) ";
      append_number_text(out, static_cast<int>(c.get_byte()) - 1);
      out += kLineEnd;
      return;
    case id::kOpenChatReceived: {
      std::int32_t speaker = c.get_dword();
      std::u16string message = c.get_str();
      if (speaker == -1) out += u" r (オ-1) ";
      else if (speaker == 0) out += u" r (オ-0) ";
      else if (speaker >= 1 && speaker <= 30000) return;
      else {
        out += u" r (オ) ";
        st.directory.append_speaker_label(out, speaker);
      }
      out += message;
      out += kLineEnd;
      return;
    }
    default:
      return;
  }
}

}  // namespace torv
