#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "log/text_search.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

void name_section(std::int16_t packet, FieldCursor& c, NameLines& lines) {
  if (packet != id::kEventDialogue && packet != id::kOpenChatReceived && packet != id::kSystemMessage03ED) return;
  if (packet == id::kOpenChatReceived) {
    // A character's own line is never shown here, whatever it holds: its
    // message is not read.
    auto wanted = [](std::int32_t speaker) {
      return speaker == speaker_id::kSystem || speaker == speaker_id::kAnnounce || !speaker_id::is_character(speaker);
    };
    thread_local std::u16string message;  // its buffer serves line after line
    const std::optional<std::int32_t> read = read_open_chat(c, message, wanted);
    if (!read || !wanted(*read)) return;
    const std::int32_t speaker = *read;
    std::u16string* out = lines.candidate(message);
    if (!out) return;
    if (speaker == speaker_id::kSystem) *out += u" r (オ-1) ";
    else if (speaker == speaker_id::kAnnounce) *out += u" r (オ-0) ";
    else {
      *out += u" r (オ) ";
      lines.chat().append_speaker_label(*out, speaker);
    }
    *out += message;
    *out += kLineEnd;
    lines.done();
    return;
  }
  // Each packet read with its id fixed, for the fields shown.
  thread_local std::u16string text, title;  // their buffers serve packet after packet
  switch (packet) {
    case id::kEventDialogue: {
      // The title stands behind the lines and goes with each line shown:
      // the lines are stepped over, then read from where they stand.
      std::int32_t at[255];  // a count byte's worth
      int n = 0;
      walk_fields_of<id::kEventDialogue>(c, FieldVisitor{[&](Field f) {
        if (f == Field::line) {
          at[n++] = c.po;
          return;
        }
        title.clear();
        c.append_str(title);
        const std::int32_t behind = c.po;
        for (int i = 0; i < n; ++i) {
          c.po = at[i];
          text.clear();
          c.append_str(text);
          std::u16string* out = lines.candidate(text);
          if (!out) continue;
          *out += u" r (イベント) ";
          *out += title;
          *out += u" : ";
          *out += kLineEnd;
          *out += u'\t';
          *out += text;
          *out += kLineEnd;
          lines.done();
        }
        c.po = behind;
      }});
      return;
    }
    case id::kSystemMessage03ED: {
      text.clear();
      walk_fields_of<id::kSystemMessage03ED>(c, FieldVisitor{[&](Field) { c.append_str(text); }});
      std::u16string* out = lines.candidate(text);
      if (!out) return;
      *out += u" r (シ-03ED) ";
      *out += text;
      *out += kLineEnd;
      lines.done();
      return;
    }
    default: return;
  }
}

void name_section(std::int16_t packet, RenderState& st, std::u16string& out) {
  PassNameLines lines(st, out);
  name_section(packet, st.cursor, lines);
}

std::u16string* PassNameLines::candidate(std::u16string_view text) {
  return find_text(text, st_.dpname) != 0 ? &out_ : nullptr;
}

}  // namespace torv
