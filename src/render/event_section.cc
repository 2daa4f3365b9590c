/*
 * Renders one packet as the lines of the event view, appended to out; packets without a case add
 * nothing. Visitors handed to walk_fields_of() write the text as the fields come by, so the order
 * of fields in the packet decides what is known at each step. Only event dialogue departs from
 * that order, by moving the cursor back and forth itself. Speaker labels come from the ChatState,
 * and choice_numbers carries the numbers of an offer to its texts.
 */
#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "render/line_buffer.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

namespace {
constexpr Piece kEnd = u"\r\n";
}  // namespace

void event_section(std::int16_t packet, FieldCursor& c, std::vector<std::uint8_t>& choice_numbers, ChatState& st,
                   std::u16string& out) {
  if (packet == id::kOpenChatReceived) {
    // What characters and partners say is not shown here: the message is
    // read only for the other speakers.
    static constexpr Piece kSystem = u" r (オ-1) ", kAnnounce = u" r (オ-0) ", kSpeaker = u" r (オ) ";
    LineBuffer<true> line(out);
    // Stays false until a speaker to be shown has been read, so the speaker has to come before the
    // message in the walk.
    bool shown = false;
    walk_fields_of<id::kOpenChatReceived>(c, FieldVisitor{[&](Field) {
                                            if (!shown) return;
                                            line.put_str(c);
                                            line.put(kEnd);
                                          },
                                          [&](Field, std::int32_t speaker) {
                                            // The two fixed ids are tested before the ranges, so
                                            // they keep their own labels whatever the range tests
                                            // would say of them.
                                            if (speaker == speaker_id::kSystem) line.put(kSystem);
                                            else if (speaker == speaker_id::kAnnounce) line.put(kAnnounce);
                                            else if (speaker_id::is_character(speaker)) return;
                                            else if (speaker_id::is_partner(speaker)) return;
                                            else {
                                              line.put(kSpeaker);
                                              // The label goes straight into the string, past the
                                              // buffer. Without the flush first it would land
                                              // ahead of the text still buffered in line.
                                              st.append_speaker_label(line.flush(), speaker);
                                            }
                                            shown = true;
                                          }});
    line.flush();
    return;
  }
  // Each packet read with its id fixed, straight into out where its fields
  // stand in the order shown.
  switch (packet) {
    case id::kEventDialogue: {
      // The title stands behind the lines and is shown before them: the
      // lines are stepped over, then read from where they stand.
      static constexpr Piece kTitle = u" r (イベント) ", kAfterTitle = u" : \r\n", kTab = u"\t";
      std::int32_t lines[255];  // a count byte's worth
      int n = 0;
      LineBuffer<true> line(out);
      walk_fields_of<id::kEventDialogue>(c, FieldVisitor{[&](Field f) {
        if (f == Field::line) {
          // Only the position is noted. The walk steps over the string, and it is read once the
          // title is out.
          lines[n++] = c.po;
          return;
        }
        line.put(kTitle);
        line.put_str(c);
        line.put(kAfterTitle);
        // Taken after the title is read, so it points just behind it. With lines at 40 and 52 and
        // a title from 60 to 70, the cursor goes from 70 to 40, then to 52, and back to 70.
        const std::int32_t behind = c.po;
        for (int i = 0; i < n; ++i) {
          c.po = lines[i];
          line.put(kTab);
          line.put_str(c);
          line.put(kEnd);
        }
        // The walk goes on from c.po; left behind the last line, it would read the title's bytes
        // again as the next field.
        c.po = behind;
      }});
      line.flush();
      return;
    }
    case id::kChoiceOffered: {
      // Two counters, since numbers and texts are separate fields: the first text takes the first
      // number, the second text the second. A number must therefore be read before its text, and
      // choice_numbers must already have room for every choice, as it is indexed without growing.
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
                                           // Keeps the low eight bits only: 255 stays 255, 256
                                           // becomes 0.
                                           choice_numbers[numbers++] = static_cast<std::uint8_t>(n);
                                         }});
      return;
    }
    case id::kChoiceSent:
      return walk_fields_of<id::kChoiceSent>(c, FieldVisitor{[&](Field, std::int32_t choice) {
                                               out += u" s (選択肢) ";
                                               // The packet's value is one above the number shown:
                                               // 1 is written as 0, 3 as 2.
                                               append_number_text(out, choice - 1);
                                               out += kLineEnd;
                                             }});
    default: return;
  }
}

}  // namespace torv
