#include "log/packet_ids.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

std::u16string_view job_code(std::uint8_t job) {
  static constexpr std::u16string_view kCodes[] = {u"NV", u"FI", u"SU", u"BP", u"DE"};
  return job < 5 ? kCodes[job] : u"??";
}

namespace {

// Fields are appended straight from the packet: they come in the order they
// are shown.

// label + fixed text + separator + message field + CR LF
void said(std::u16string& out, FieldCursor& c, std::u16string_view label, std::u16string_view name,
          std::u16string_view sep) {
  out += label;
  out += name;
  out += sep;
  c.append_str(out);
  out += kLineEnd;
}

// label + own name + " : " + message field + CR LF
void own_said(std::u16string& out, FieldCursor& c, ChatState& st, std::u16string_view label) {
  out += label;
  st.append_own_name(out);
  out += u" : ";
  c.append_str(out);
  out += kLineEnd;
}

// label + speaker field + separator + message field + CR LF
void heard(std::u16string& out, FieldCursor& c, std::u16string_view label, std::u16string_view sep) {
  out += label;
  c.append_str(out);
  out += sep;
  c.append_str(out);
  out += kLineEnd;
}

}  // namespace

void chat_section(std::int16_t packet, FieldCursor& c, ChatState& st, std::u16string& out) {
  switch (packet) {
    case id::kSystemMessage00BF:
      c.get_dword();
      return said(out, c, u" r (シ-00BF) ", u"", u"");
    case id::kSystemMessage03ED:
      return said(out, c, u" r (シ-03ED) ", u"", u"");
    case id::kOpenChatSent:
      return own_said(out, c, st, u" s (オ) ");
    case id::kOpenChatReceived: {
      std::int32_t speaker = c.get_dword();
      if (speaker == -1) return said(out, c, u" r (オ-1) ", u"", u"");
      if (speaker == 0) return said(out, c, u" r (オ-0) ", u"", u"");
      out += u" r (オ) ";
      st.append_speaker_label(out, speaker);
      c.append_str(out);
      out += kLineEnd;
      return;
    }
    case id::kChatRoomSent:
      c.get_str();
      return own_said(out, c, st, u" s (チ) ");
    case id::kChatRoomReceived: {
      const std::size_t mark = out.size();
      out += u" r (チ) ";
      const std::size_t before = out.size();
      c.append_str(out);
      const bool no_speaker = out.size() == before;
      out += u" : ";
      const std::size_t after = out.size();
      c.append_str(out);
      if (no_speaker && out.size() == after) {  // nothing to show
        out.resize(mark);
        return;
      }
      out += kLineEnd;
      return;
    }
    case id::kRingChatSent:
      c.get_str();
      return own_said(out, c, st, u" s (リ) ");
    case id::kRingChatReceived: return heard(out, c, u" r (リ) ", u" : ");
    case id::kPartyChatSent:
      c.get_str();
      return own_said(out, c, st, u" s (パ) ");
    case id::kPartyChatReceived: return heard(out, c, u" r (パ) ", u" ");
    case id::kWhisperSent: return heard(out, c, u" s (ウ) to ", u" ");
    case id::kWhisperReceived: return heard(out, c, u" r (ウ) from ", u" ");
    case id::kWhisperNotFound:
      c.get_dword();
      out += u" r (ウ) ";
      c.append_str(out);
      out += u"さんを見つけられませんでした。";
      out += kLineEnd;
      return;
    case id::kShoutReceived: return heard(out, c, u" r (大) ", u" : ");
    case id::kJobChatSent: {
      out += u" s (職) ";
      out += job_code(c.get_byte());
      return own_said(out, c, st, u" ");
    }
    case id::kJobChatReceived: {
      out += u" r (職) ";
      out += job_code(c.get_byte());
      return heard(out, c, u" ", u" : ");
    }
    default:
      return;
  }
}

}  // namespace torv
