#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

std::u16string_view job_code(std::uint8_t job) {
  static constexpr std::u16string_view kCodes[] = {u"NV", u"FI", u"SU", u"BP", u"DE"};
  return job < 5 ? kCodes[job] : u"??";
}

namespace {

// How a chat packet is shown: label, the name field (or the own name in
// front of the message, for what the player sent), what follows the name,
// then the message.
struct ChatLine {
  std::u16string_view label;
  std::u16string_view after_name;
  bool sent;
};

const ChatLine* chat_line(std::int16_t packet) {
  static constexpr ChatLine kSystem00BF{u" r (シ-00BF) ", u"", false};
  static constexpr ChatLine kSystem03ED{u" r (シ-03ED) ", u"", false};
  static constexpr ChatLine kOpenSent{u" s (オ) ", u"", true};
  static constexpr ChatLine kOpenReceived{u"", u"", false};  // the label goes with the speaker
  static constexpr ChatLine kRoomSent{u" s (チ) ", u"", true};
  static constexpr ChatLine kRoomReceived{u" r (チ) ", u" : ", false};
  static constexpr ChatLine kRingSent{u" s (リ) ", u"", true};
  static constexpr ChatLine kRingReceived{u" r (リ) ", u" : ", false};
  static constexpr ChatLine kPartySent{u" s (パ) ", u"", true};
  static constexpr ChatLine kPartyReceived{u" r (パ) ", u" ", false};
  static constexpr ChatLine kWhisperSent{u" s (ウ) to ", u" ", false};
  static constexpr ChatLine kWhisperReceived{u" r (ウ) from ", u" ", false};
  static constexpr ChatLine kWhisperNotFound{u" r (ウ) ", u"さんを見つけられませんでした。", false};
  static constexpr ChatLine kShout{u" r (大) ", u" : ", false};
  static constexpr ChatLine kJobSent{u" s (職) ", u"", true};
  static constexpr ChatLine kJobReceived{u" r (職) ", u" : ", false};
  switch (packet) {
    case id::kSystemMessage00BF: return &kSystem00BF;
    case id::kSystemMessage03ED: return &kSystem03ED;
    case id::kOpenChatSent: return &kOpenSent;
    case id::kOpenChatReceived: return &kOpenReceived;
    case id::kChatRoomSent: return &kRoomSent;
    case id::kChatRoomReceived: return &kRoomReceived;
    case id::kRingChatSent: return &kRingSent;
    case id::kRingChatReceived: return &kRingReceived;
    case id::kPartyChatSent: return &kPartySent;
    case id::kPartyChatReceived: return &kPartyReceived;
    case id::kWhisperSent: return &kWhisperSent;
    case id::kWhisperReceived: return &kWhisperReceived;
    case id::kWhisperNotFound: return &kWhisperNotFound;
    case id::kShoutReceived: return &kShout;
    case id::kJobChatSent: return &kJobSent;
    case id::kJobChatReceived: return &kJobReceived;
    default: return nullptr;
  }
}

}  // namespace

// Fields are appended straight from the packet: they come in the order they
// are shown.
void chat_section(std::int16_t packet, FieldCursor& c, ChatState& st, std::u16string& out) {
  const ChatLine* line = chat_line(packet);
  if (!line) return;
  const std::size_t mark = out.size();
  out += line->label;
  std::size_t shown = 0;  // units of the packet's own strings
  auto append = [&] {
    const std::size_t before = out.size();
    c.append_str(out);
    shown += out.size() - before;
  };
  walk_fields(packet, c,
              FieldVisitor{[&](Field f) {
                             if (f == Field::name) {
                               if (line->sent) return;
                               append();
                               out += line->after_name;
                               return;
                             }
                             if (line->sent) {
                               st.append_own_name(out);
                               out += u" : ";
                             }
                             append();
                           },
                           [&](Field f, std::int32_t v) {
                             if (f == Field::job) {
                               out += job_code(static_cast<std::uint8_t>(v));
                               out += u" ";
                               return;
                             }
                             if (v == speaker_id::kSystem) out += u" r (オ-1) ";
                             else if (v == speaker_id::kAnnounce) out += u" r (オ-0) ";
                             else {
                               out += u" r (オ) ";
                               st.append_speaker_label(out, v);
                             }
                           }});
  // A chat room line with neither speaker nor message shows nothing.
  if (packet == id::kChatRoomReceived && shown == 0) {
    out.resize(mark);
    return;
  }
  out += kLineEnd;
}

}  // namespace torv
