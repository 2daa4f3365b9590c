// The filter's rules that more than one of its parts reads: the
// placeholders, which packets privacy masks whole, and where chat packets
// hold the speaker's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "filter/filter_settings.h"
#include "filter/pass_report.h"
#include "log/field_rewrite.h"
#include "log/packet_ids.h"
#include "log/packet_layout.h"

namespace torv::filter_rules {

constexpr std::u16string_view kCharName = u"（キャラ名）";
constexpr std::u16string_view kOwnName = u"（自キャラ名）";
constexpr std::u16string_view kOtherName = u"（他キャラ名）";

// The placeholders, encoded once for all the fields they are written over.
extern const FieldValue kCharNameValue;
extern const FieldValue kOwnNameValue;
extern const FieldValue kOtherNameValue;
extern const FieldValue kTitleValue;
extern const FieldValue kBodyValue;
extern const FieldValue kEmptyValue;
extern const FieldValue kRingNameValue;
extern const FieldValue kCastleNameValue;
extern const FieldValue kGardenNameValue;
extern const FieldValue kGolemValue;
extern const FieldValue kPasswordValue;
extern const FieldValue kAccountValue;
extern const FieldValue kSignboardValue;

// What a string field becomes where privacy masks the whole packet.
inline const FieldValue& placeholder(std::int16_t packet, Field f) {
  switch (f) {
    case Field::title: return kTitleValue;
    case Field::body: return kBodyValue;
    case Field::text: return kEmptyValue;
    case Field::name: break;
    default: return kEmptyValue;
  }
  switch (packet) {
    case packet_id::kRingName: return kRingNameValue;
    case packet_id::kFlyingCastle: return kCastleNameValue;
    case packet_id::kFlyingGarden: return kGardenNameValue;
    case packet_id::kGolem:
    case packet_id::kGolemCatalogue: return kGolemValue;
    default: return kCharNameValue;
  }
}
// What kind of personal data that placeholder stands for.
inline Replacement replacement_kind(std::int16_t packet, Field f) {
  switch (f) {
    case Field::title: return Replacement::title;
    case Field::body: return Replacement::body;
    case Field::text: return Replacement::emptied;
    default: break;
  }
  switch (packet) {
    case packet_id::kRingName: return Replacement::ring_name;
    case packet_id::kFlyingCastle: return Replacement::castle_name;
    case packet_id::kFlyingGarden: return Replacement::garden_name;
    case packet_id::kGolem:
    case packet_id::kGolemCatalogue: return Replacement::golem;
    default: return Replacement::char_name;
  }
}
Category category_of(int box);
// Packets whose string fields privacy replaces, every one.
inline bool masked_whole(std::int16_t packet) {
  switch (packet) {
    case packet_id::kFriendEntry:
    case packet_id::kParty:
    case packet_id::kRingRoster:
    case packet_id::kRingName:
    case packet_id::kFlyingCastle:
    case packet_id::kFlyingGarden:
    case packet_id::kMailSent:
    case packet_id::kMailReceived:
    case packet_id::kGiftReceived:
    case packet_id::kFriendRequest:
    case packet_id::kPartyInvitation:
    case packet_id::kBlockReceived:
    case packet_id::kBlockSent:
    case packet_id::kGolem:
    case packet_id::kGolemCatalogue: return true;
    default: return false;
  }
}

// The box of a chat packet that the filter's chat rule filters, and where
// the speaker's name stands in it (0-based, as walk_fields finds it); box
// -1 for others.
struct ChatLayout {
  int box = -1;
  std::size_t name_at = 0;
};
inline ChatLayout chat_layout(std::int16_t packet) {
  switch (packet) {
    case packet_id::kWhisperSent:
    case packet_id::kWhisperReceived: return {box::kWhisper, 4};
    case packet_id::kWhisperNotFound: return {box::kWhisper, 12};
    case packet_id::kChatRoomSent:
    case packet_id::kChatRoomReceived: return {box::kChatRoom, 4};
    case packet_id::kPartyChatSent:
    case packet_id::kPartyChatReceived: return {box::kParty, 4};
    case packet_id::kRingChatSent:
    case packet_id::kRingChatReceived: return {box::kRing, 4};
    case packet_id::kShoutReceived: return {box::kShout, 4};
    case packet_id::kJobChatReceived: return {box::kJob, 6};
    default: return {};
  }
}

// std::string_view::find, looking for the needle's last byte: in Japanese
// UTF-8 nearly every character begins with the same byte, which makes the
// first a poor one to look for.
std::size_t find_bytes(std::string_view text, std::string_view needle);

// What the bytes of a message (up to its first zero byte) tell of the own
// name in it, where they are clean UTF-8: found (at `at`) or absent. In clean
// UTF-8 a match of the name's bytes begins and ends where characters do, so
// it is the first match in the decoded text too. An empty own name, found in
// every text that is not empty, is left to the decoded text.
enum class NameInBytes { absent, found, unknown };
NameInBytes find_own_name(std::string_view bytes, const std::u16string& myname, std::size_t& at);
// The same for bytes known to be clean.
NameInBytes find_own_name_in_clean(std::string_view bytes, const std::u16string& myname, std::size_t& at);
// Those bytes with the own name found at `at` masked, into out; returns
// their size.
constexpr std::size_t kMaskedRoom = 255 + 3 * kOwnName.size();
std::size_t mask_own_name(std::string_view bytes, std::size_t at, const std::u16string& myname, char* out);

}  // namespace torv::filter_rules
