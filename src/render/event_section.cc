#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

void event_section(std::int16_t packet, FieldCursor& c, std::vector<std::uint8_t>& choice_numbers, ChatState& st,
                   std::u16string& out) {
  if (packet == id::kOpenChatReceived) {
    // What characters and partners say is not shown here: the message is
    // read only for the other speakers.
    bool shown = false;
    walk_fields_of<id::kOpenChatReceived>(c, FieldVisitor{[&](Field) {
                                            if (!shown) return;
                                            c.append_str(out);
                                            out += kLineEnd;
                                          },
                                          [&](Field, std::int32_t speaker) {
                                            if (speaker == speaker_id::kSystem) out += u" r (オ-1) ";
                                            else if (speaker == speaker_id::kAnnounce) out += u" r (オ-0) ";
                                            else if (speaker_id::is_character(speaker)) return;
                                            else if (speaker_id::is_partner(speaker)) return;
                                            else {
                                              out += u" r (オ) ";
                                              st.append_speaker_label(out, speaker);
                                            }
                                            shown = true;
                                          }});
    return;
  }
  // Each packet read with its id fixed, straight into out where its fields
  // stand in the order shown.
  switch (packet) {
    case id::kEventDialogue: {
      // The title stands behind the lines and is shown before them: the
      // lines are stepped over, then read from where they stand.
      std::int32_t lines[255];  // a count byte's worth
      int n = 0;
      walk_fields_of<id::kEventDialogue>(c, FieldVisitor{[&](Field f) {
        if (f == Field::line) {
          lines[n++] = c.po;
          return;
        }
        out += u" r (イベント) ";
        c.append_str(out);
        out += u" : ";
        out += kLineEnd;
        const std::int32_t behind = c.po;
        for (int i = 0; i < n; ++i) {
          c.po = lines[i];
          out += u'\t';
          c.append_str(out);
          out += kLineEnd;
        }
        c.po = behind;
      }});
      return;
    }
    case id::kChoiceOffered: {
      std::size_t numbers = 0, texts = 0;
      walk_fields_of<id::kChoiceOffered>(c, FieldVisitor{[&](Field f) {
                                           if (f == Field::question) {
                                             out += u" r (選択肢) ";
                                             c.append_str(out);
                                             out += u" : ";
                                             out += kLineEnd;
                                             return;
                                           }
                                           out += u'\t';
                                           append_number_text(out, choice_numbers[texts++]);
                                           out += u" : ";
                                           c.append_str(out);
                                           out += kLineEnd;
                                         },
                                         [&](Field, std::int32_t n) {
                                           choice_numbers[numbers++] = static_cast<std::uint8_t>(n);
                                         }});
      return;
    }
    case id::kChoiceSent:
      return walk_fields_of<id::kChoiceSent>(c, FieldVisitor{[&](Field, std::int32_t choice) {
                                               out += u" s (選択肢) ";
                                               append_number_text(out, choice - 1);
                                               out += kLineEnd;
                                             }});
    default: return;
  }
}

}  // namespace torv
