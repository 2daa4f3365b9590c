#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

void event_section(std::int16_t packet, FieldCursor& c, PacketFields& f, std::vector<std::uint8_t>& choice_numbers,
                   ChatState& st, std::u16string& out) {
  if (packet != id::kEventDialogue && packet != id::kChoiceOffered && packet != id::kChoiceSent &&
      packet != id::kOpenChatReceived) {
    return;
  }
  if (packet == id::kOpenChatReceived) {
    // What characters and partners say is not shown here: the message is
    // read only for the other speakers.
    bool shown = false;
    walk_fields(packet, c,
                FieldVisitor{[&](Field) {
                               if (!shown) return;
                               c.append_str(out);
                               out += kLineEnd;
                             },
                             [&](Field, std::int32_t speaker) {
                               if (speaker == speaker_id::kSystem) out += u" r (オ-1) ";
                               else if (speaker == speaker_id::kAnnounce) out += u" r (オ-0) ";
                               else if (speaker_id::is_character(speaker) || speaker_id::is_partner(speaker)) return;
                               else {
                                 out += u" r (オ) ";
                                 st.append_speaker_label(out, speaker);
                               }
                               shown = true;
                             }});
    return;
  }
  f.read(packet, c);
  switch (packet) {
    case id::kEventDialogue:
      out += u" r (イベント) ";
      out += f.text(Field::title);
      out += u" : ";
      out += kLineEnd;
      f.each_text(Field::line, [&](const std::u16string& l) {
        out += u'\t';
        out += l;
        out += kLineEnd;
      });
      return;
    case id::kChoiceOffered: {
      std::size_t i = 0;
      f.each_number(Field::choice_number, [&](std::int32_t n) { choice_numbers[i++] = static_cast<std::uint8_t>(n); });
      out += u" r (選択肢) ";
      out += f.text(Field::question);
      out += u" : ";
      out += kLineEnd;
      i = 0;
      f.each_text(Field::choice_text, [&](const std::u16string& text) {
        out += u'\t';
        append_number_text(out, choice_numbers[i++]);
        out += u" : ";
        out += text;
        out += kLineEnd;
      });
      return;
    }
    case id::kChoiceSent:
      out += u" s (選択肢) ";
      append_number_text(out, f.number(Field::choice) - 1);
      out += kLineEnd;
      return;
    default:
      return;
  }
}

}  // namespace torv
