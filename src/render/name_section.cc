#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "log/text_search.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

void name_section(std::int16_t packet, FieldCursor& c, PacketFields& f, NameLines& lines) {
  if (packet != id::kEventDialogue && packet != id::kOpenChatReceived && packet != id::kSystemMessage03ED) return;
  if (packet == id::kOpenChatReceived) {
    // A character's own line is never shown here, whatever it holds: its
    // message is not read.
    auto wanted = [](std::int32_t speaker) {
      return speaker == speaker_id::kSystem || speaker == speaker_id::kAnnounce || !speaker_id::is_character(speaker);
    };
    thread_local std::u16string message;  // its buffer serves line after line
    const std::optional<std::int32_t> read = read_open_chat(packet, c, message, wanted);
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
  f.read(packet, c);
  switch (packet) {
    case id::kEventDialogue: {
      const std::u16string& title = f.text(Field::title);
      f.each_text(Field::line, [&](const std::u16string& l) {
        std::u16string* out = lines.candidate(l);
        if (!out) return;
        *out += u" r (イベント) ";
        *out += title;
        *out += u" : ";
        *out += kLineEnd;
        *out += u'\t';
        *out += l;
        *out += kLineEnd;
        lines.done();
      });
      return;
    }
    case id::kSystemMessage03ED: {
      const std::u16string& message = f.text(Field::message);
      std::u16string* out = lines.candidate(message);
      if (!out) return;
      *out += u" r (シ-03ED) ";
      *out += message;
      *out += kLineEnd;
      lines.done();
      return;
    }
    default:
      return;
  }
}

void name_section(std::int16_t packet, RenderState& st, std::u16string& out) {
  PassNameLines lines(st, out);
  name_section(packet, st.cursor, st.fields, lines);
}

std::u16string* PassNameLines::candidate(std::u16string_view text) {
  return find_text(text, st_.dpname) != 0 ? &out_ : nullptr;
}

}  // namespace torv
