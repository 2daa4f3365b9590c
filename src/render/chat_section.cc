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

// label + name + separator + message + CR LF
void line(std::u16string& out, std::u16string_view label, std::u16string_view name, std::u16string_view sep,
          std::u16string_view message) {
  out += label;
  out += name;
  out += sep;
  out += message;
  out += kLineEnd;
}

}  // namespace

void chat_section(std::int16_t packet, RenderState& st, std::u16string& out) {
  FieldCursor& c = st.cursor;
  switch (packet) {
    case id::kSystemMessage00BF:
      c.get_dword();
      return line(out, u" r (シ-00BF) ", u"", u"", c.get_str());
    case id::kSystemMessage03ED:
      return line(out, u" r (シ-03ED) ", u"", u"", c.get_str());
    case id::kOpenChatSent:
      return line(out, u" s (オ) ", st.dpname, u" : ", c.get_str());
    case id::kOpenChatReceived: {
      std::int32_t speaker = c.get_dword();
      std::u16string message = c.get_str();
      if (speaker == -1) return line(out, u" r (オ-1) ", u"", u"", message);
      if (speaker == 0) return line(out, u" r (オ-0) ", u"", u"", message);
      out += u" r (オ) ";
      st.directory.append_speaker_label(out, speaker);
      out += message;
      out += kLineEnd;
      return;
    }
    case id::kChatRoomSent:
      c.get_str();
      return line(out, u" s (チ) ", st.dpname, u" : ", c.get_str());
    case id::kChatRoomReceived: {
      std::u16string speaker = c.get_str();
      std::u16string message = c.get_str();
      if (speaker.empty() && message.empty()) return;
      return line(out, u" r (チ) ", speaker, u" : ", message);
    }
    case id::kRingChatSent:
      c.get_str();
      return line(out, u" s (リ) ", st.dpname, u" : ", c.get_str());
    case id::kRingChatReceived: {
      std::u16string speaker = c.get_str();
      return line(out, u" r (リ) ", speaker, u" : ", c.get_str());
    }
    case id::kPartyChatSent:
      c.get_str();
      return line(out, u" s (パ) ", st.dpname, u" : ", c.get_str());
    case id::kPartyChatReceived: {
      std::u16string speaker = c.get_str();
      return line(out, u" r (パ) ", speaker, u" ", c.get_str());
    }
    case id::kWhisperSent: {
      std::u16string partner = c.get_str();
      return line(out, u" s (ウ) to ", partner, u" ", c.get_str());
    }
    case id::kWhisperReceived: {
      std::u16string partner = c.get_str();
      return line(out, u" r (ウ) from ", partner, u" ", c.get_str());
    }
    case id::kWhisperNotFound:
      c.get_dword();
      return line(out, u" r (ウ) ", c.get_str(), u"さんを見つけられませんでした。", u"");
    case id::kShoutReceived: {
      std::u16string speaker = c.get_str();
      return line(out, u" r (大) ", speaker, u" : ", c.get_str());
    }
    case id::kJobChatSent: {
      std::u16string label(u" s (職) ");
      label += job_code(c.get_byte());
      label += u" ";
      return line(out, label, st.dpname, u" : ", c.get_str());
    }
    case id::kJobChatReceived: {
      std::u16string label(u" r (職) ");
      label += job_code(c.get_byte());
      label += u" ";
      std::u16string speaker = c.get_str();
      return line(out, label, speaker, u" : ", c.get_str());
    }
    default:
      return;
  }
}

}  // namespace torv
