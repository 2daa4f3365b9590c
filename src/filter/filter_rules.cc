#include "filter/filter_rules.h"

#include "log/packet_ids.h"

namespace torv::filter_rules {
namespace id = packet_id;

const FieldValue kCharNameValue{kCharName};
const FieldValue kOwnNameValue{kOwnName};
const FieldValue kOtherNameValue{kOtherName};
const FieldValue kTitleValue{u"（タイトル）"};
const FieldValue kBodyValue{u"（本文）"};
const FieldValue kEmptyValue{u""};
const FieldValue kRingNameValue{u"（リング名）"};
const FieldValue kCastleNameValue{u"（飛空城名）"};
const FieldValue kGardenNameValue{u"（飛空庭／テント名）"};
const FieldValue kGolemValue{u"（ゴーレム）"};
const FieldValue kPasswordValue{u"password"};
const FieldValue kAccountValue{u"1234"};
const FieldValue kSignboardValue{u"（看板）"};



Category category_of(int box) {
  switch (box) {
    case box::kOpen: return Category::open;
    case box::kPartner: return Category::partner;
    case box::kParty: return Category::party;
    case box::kRing: return Category::ring;
    case box::kWhisper: return Category::whisper;
    case box::kChatRoom: return Category::room;
    case box::kJob: return Category::job;
    case box::kShout: return Category::shout;
    default: return Category::placed;
  }
}

bool masked_whole(std::int16_t packet) {
  switch (packet) {
    case id::kFriendEntry:
    case id::kParty:
    case id::kRingRoster:
    case id::kRingName:
    case id::kFlyingCastle:
    case id::kFlyingGarden:
    case id::kMailSent:
    case id::kMailReceived:
    case id::kGiftReceived:
    case id::kFriendRequest:
    case id::kPartyInvitation:
    case id::kBlockReceived:
    case id::kBlockSent:
    case id::kGolem:
    case id::kGolemCatalogue: return true;
    default: return false;
  }
}

}  // namespace torv::filter_rules
