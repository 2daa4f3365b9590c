#include <array>
#include <iterator>
#include <utility>

#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "render/line_buffer.h"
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
  Piece label;
  Piece after_name;
  bool sent;
};

struct ChatPacket {
  std::int16_t packet;
  ChatLine line;
};
constexpr ChatPacket kChatPackets[] = {
    {id::kSystemMessage00BF, {u" r (シ-00BF) ", u"", false}},
    {id::kSystemMessage03ED, {u" r (シ-03ED) ", u"", false}},
    {id::kOpenChatSent, {u" s (オ) ", u"", true}},
    {id::kOpenChatReceived, {u"", u"", false}},  // the label goes with the speaker
    {id::kChatRoomSent, {u" s (チ) ", u"", true}},
    {id::kChatRoomReceived, {u" r (チ) ", u" : ", false}},
    {id::kRingChatSent, {u" s (リ) ", u"", true}},
    {id::kRingChatReceived, {u" r (リ) ", u" : ", false}},
    {id::kPartyChatSent, {u" s (パ) ", u"", true}},
    {id::kPartyChatReceived, {u" r (パ) ", u" ", false}},
    {id::kWhisperSent, {u" s (ウ) to ", u" ", false}},
    {id::kWhisperReceived, {u" r (ウ) from ", u" ", false}},
    {id::kWhisperNotFound, {u" r (ウ) ", u"さんを見つけられませんでした。", false}},
    {id::kShoutReceived, {u" r (大) ", u" : ", false}},
    {id::kJobChatSent, {u" s (職) ", u"", true}},
    {id::kJobChatReceived, {u" r (職) ", u" : ", false}},
};
constexpr Piece kJobCodes[] = {u"NV ", u"FI ", u"SU ", u"BP ", u"DE ", u"?? "};
constexpr Piece kSystemLabel = u" r (オ-1) ", kAnnounceLabel = u" r (オ-0) ", kSpeakerLabel = u" r (オ) ";
constexpr Piece kColon = u" : ", kEnd = u"\r\n";

// Chat packets have small ids: a packet's line is found by one look into a
// table by id, not by a chain of compares that every packet's id takes
// another way through.
constexpr std::size_t kChatIds = 1062;
struct ChatIndex {
  std::array<std::uint8_t, kChatIds> at{};  // 1 + the place in kChatPackets; 0: none
  constexpr ChatIndex() {
    for (std::size_t i = 0; i < std::size(kChatPackets); ++i) {
      at[static_cast<std::size_t>(kChatPackets[i].packet)] = static_cast<std::uint8_t>(i + 1);
    }
  }
};
constexpr ChatIndex kChatIndex;

// 1 + the packet's place in kChatPackets; 0 for any other packet.
std::size_t chat_place(std::int16_t packet) {
  const auto i = static_cast<std::uint16_t>(packet);
  return i < kChatIds ? kChatIndex.at[i] : 0;
}

// Each chat packet's fields walked with its id fixed, so that the layouts'
// choice among all packets folds away and the visitor is built in.
template <std::size_t I, class Visit>
[[gnu::flatten]] void walk_chat_packet(FieldCursor& c, Visit& visit) {
  walk_fields(kChatPackets[I].packet, c, visit);
}
template <class Visit, std::size_t... I>
void walk_chat(std::size_t place, FieldCursor& c, Visit& visit, std::index_sequence<I...>) {
  using Walk = void (*)(FieldCursor&, Visit&);
  static constexpr Walk kWalks[] = {&walk_chat_packet<I, Visit>...};
  kWalks[place](c, visit);
}

}  // namespace

// Fields are put straight from the packet: they come in the order they are
// shown.
void chat_section(std::int16_t packet, FieldCursor& c, ChatState& st, std::u16string& out) {
  const std::size_t place = chat_place(packet);
  if (place == 0) return;
  const ChatLine* line = &kChatPackets[place - 1].line;
  const std::size_t mark = out.size();
  LineBuffer<false> b(out);
  b.put(line->label);
  std::size_t shown = 0;  // units of the packet's own strings
  auto visit = FieldVisitor{[&](Field f) {
                             if (f == Field::name) {
                               if (line->sent) return;
                               shown += b.put_str(c);
                               b.put(line->after_name);
                               return;
                             }
                             if (line->sent) {
                               st.append_own_name(b.flush());
                               b.put(kColon);
                             }
                             shown += b.put_str(c);
                           },
                           [&](Field f, std::int32_t v) {
                             if (f == Field::job) {
                               b.put(kJobCodes[std::min<std::int32_t>(v, 5)]);
                               return;
                             }
                             if (v == speaker_id::kSystem) b.put(kSystemLabel);
                             else if (v == speaker_id::kAnnounce) b.put(kAnnounceLabel);
                             else {
                               b.put(kSpeakerLabel);
                               st.append_speaker_label(b.flush(), v);
                             }
                           }};
  walk_chat(place - 1, c, visit, std::make_index_sequence<std::size(kChatPackets)>());
  // A chat room line with neither speaker nor message shows nothing.
  if (packet == id::kChatRoomReceived && shown == 0) {
    out.resize(mark);
    return;
  }
  b.put(kEnd);
  b.flush();
}

}  // namespace torv
