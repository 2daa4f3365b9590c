// The field layouts of the packets in packet_ids.h, each written once here.
//
// walk_fields starts with the cursor behind the packet id and hands the
// fields a rule may look at to a visitor, in packet order; the fields no rule
// looks at are stepped over here.
//   visit(field, value)  a number, already read; the cursor is behind it
//   visit(field)         a string, the cursor at its length byte; the visitor
//                        may read, append or rewrite it (setting po behind the
//                        new field); one it leaves alone is stepped over
// A visitor may take only one of the two.
// Lists (names of 40 and 7151, lines of 1017, choices of 1526) visit each
// entry with the same field.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "log/field_cursor.h"
#include "log/packet_ids.h"

namespace torv {

enum class Field : std::uint8_t {
  // strings
  account,
  password,
  name,  // of a character, or of the garden, castle, ring or golem the packet is about
  title,
  body,
  text,  // free text: the friend note, signboard, golem text
  message,
  line,  // of event dialogue
  question,
  choice_text,
  // numbers
  result,
  own_id,
  second_id,
  character,  // a character id
  speaker,    // the speaker id of open chat; see speaker_id below
  job,
  choice_number,
  choice,
};

// What the speaker id of open chat (and the id of 525) says about who speaks.
namespace speaker_id {
constexpr std::int32_t kSystem = -1;    // the system, about someone
constexpr std::int32_t kAnnounce = 0;   // the system, to everyone
constexpr bool is_character(std::int32_t id) { return id >= 1 && id <= 9999; }  // another player
constexpr bool is_partner(std::int32_t id) { return id >= 10000 && id <= 30000; }
}  // namespace speaker_id

// A visitor made of lambdas: FieldVisitor{[&](Field) {...}, [&](Field, std::int32_t) {...}}.
template <class... F>
struct FieldVisitor : F... {
  using F::operator()...;
};
template <class... F>
FieldVisitor(F...) -> FieldVisitor<F...>;

// Cursor: a FieldCursor, or another with its get_/skip_ steps. Numbers no
// visitor is given are stepped over unread.
template <class Cursor, class Visit>
void walk_fields(std::int16_t packet, Cursor& c, Visit&& visit) {
  namespace id = packet_id;
  auto text = [&](Field f) {
    const std::int32_t at = c.po;
    if constexpr (std::is_invocable_v<Visit&, Field>) visit(f);
    if (c.po == at) c.skip_str();
  };
  auto texts = [&](Field f) {
    const int n = c.get_byte();
    for (int i = 0; i < n; ++i) text(f);
  };
  auto number = [&](Field f, std::int32_t v) {
    if constexpr (std::is_invocable_v<Visit&, Field, std::int32_t>) visit(f, v);
  };
  auto dword = [&](Field f) { number(f, c.get_dword()); };
  auto byte = [&](Field f) { number(f, std::int32_t{c.get_byte()}); };
  switch (packet) {
    case id::kAccountLoginBranch:
    case id::kAccountLoginMain:
      text(Field::account);
      text(Field::password);
      return;
    case id::kLoginResult:
      c.skip_bytes(4);
      dword(Field::result);
      return;
    case id::kCharacterSelection: return texts(Field::name);
    case id::kSystemMessage00BF:
      c.skip_bytes(4);
      return text(Field::message);
    case id::kWhisperSent:
    case id::kWhisperReceived:
    case id::kChatRoomSent:
    case id::kChatRoomReceived:
    case id::kPartyChatSent:
    case id::kPartyChatReceived:
    case id::kRingChatSent:
    case id::kRingChatReceived:
    case id::kShoutReceived:
      text(Field::name);
      return text(Field::message);
    case id::kWhisperNotFound:
    case id::kFriendRequest:
    case id::kPartyInvitation:
    case id::kBlockReceived:
      c.skip_bytes(4);
      return text(Field::name);
    case id::kBlockSent:
    case id::kFlyingCastle: return text(Field::name);
    case id::kFriendEntry:
      c.skip_bytes(4);
      text(Field::name);
      c.skip_bytes(12);
      return text(Field::text);
    case id::kMailSent:
    case id::kMailReceived:
      if (packet == id::kMailReceived) c.skip_bytes(12);
      text(Field::name);
      text(Field::title);
      return text(Field::body);
    case id::kGiftReceived:
      c.skip_bytes(8);
      text(Field::name);
      return text(Field::body);
    case id::kOwnCharacter:
      dword(Field::own_id);
      dword(Field::second_id);
      c.skip_bytes(4);
      c.skip_bytes(1);
      return text(Field::name);
    case id::kOtherCharacter:
      dword(Field::character);
      c.skip_bytes(4);
      return text(Field::name);
    case id::kOpenChatSent:
    case id::kSystemMessage03ED: return text(Field::message);
    case id::kOpenChatReceived:
      dword(Field::speaker);
      return text(Field::message);
    case id::kEventDialogue:
      c.skip_bytes(4);
      c.skip_bytes(2);
      texts(Field::line);
      c.skip_bytes(2);
      return text(Field::title);
    case id::kSignboard:
    case id::kSignboardAlt:
      dword(Field::character);
      return text(Field::text);
    case id::kJobChatSent:
      byte(Field::job);
      return text(Field::message);
    case id::kJobChatReceived:
      byte(Field::job);
      text(Field::name);
      return text(Field::message);
    case id::kChoiceOffered: {
      text(Field::question);
      const int numbers = c.get_byte();
      if constexpr (std::is_invocable_v<Visit&, Field, std::int32_t>) {
        for (int i = 0; i < numbers; ++i) byte(Field::choice_number);
      } else {
        c.skip_bytes(numbers);  // read for nothing
      }
      return texts(Field::choice_text);
    }
    case id::kChoiceSent: return byte(Field::choice);
    case id::kFlyingGarden:
      c.skip_bytes(4);
      c.skip_str();
      c.skip_bytes(1);
      c.skip_bytes(1);
      c.skip_bytes(1);
      c.skip_bytes(4);
      return text(Field::name);
    case id::kGolem:
    case id::kGolemCatalogue:
      if (packet == id::kGolem) c.skip_bytes(18);
      else c.skip_bytes(4);
      text(Field::name);
      return text(Field::text);
    case id::kParty:
    case id::kRingRoster:
    case id::kRingName:
      c.skip_bytes(4);
      c.skip_bytes(4);
      return text(Field::name);
    case id::kMemberList: {
      c.skip_bytes(4);
      const int ids = c.get_byte();
      for (int i = 0; i < ids; ++i) dword(Field::character);
      for (int list = 0; list < 2; ++list) {
        const int n = c.get_byte();
        c.skip_bytes(4 * n);
      }
      c.skip_bytes(c.get_byte());
      for (int list = 0; list < 7; ++list) c.skip_bytes(2 * c.get_byte());
      return texts(Field::name);
    }
    case id::kCharacterRecord:
      dword(Field::character);
      c.skip_bytes(4);
      c.skip_bytes(4);
      c.skip_bytes(1);
      c.skip_bytes(14);
      return text(Field::name);
    default: return;
  }
}

// walk_fields for a packet known when compiling: the choice among all
// packets folds away and the visitor is built in.
template <std::int16_t Packet, class Visit>
[[gnu::flatten]] void walk_fields_of(FieldCursor& c, Visit&& visit) {
  walk_fields(Packet, c, visit);
}

}  // namespace torv
