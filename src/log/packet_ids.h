// The packet ids the program knows. Every packet body starts with its id (a
// signed word); the fields behind it are laid out in packet_layout.h.
//
// Any other id passes the filter unchanged and shows in no view.
#pragma once

#include <cstdint>

namespace torv::packet_id {

constexpr std::int16_t kAccountLoginBranch = 16;
constexpr std::int16_t kAccountLoginMain = 31;
constexpr std::int16_t kLoginResult = 32;
constexpr std::int16_t kCharacterSelection = 40;
constexpr std::int16_t kSystemMessage00BF = 191;
constexpr std::int16_t kWhisperSent = 201;
constexpr std::int16_t kWhisperNotFound = 202;
constexpr std::int16_t kWhisperReceived = 206;
constexpr std::int16_t kFriendRequest = 211;
constexpr std::int16_t kFriendEntry = 220;
constexpr std::int16_t kMailSent = 245;
constexpr std::int16_t kMailReceived = 247;
constexpr std::int16_t kChatRoomSent = 320;
constexpr std::int16_t kChatRoomReceived = 321;
constexpr std::int16_t kGiftReceived = 500;
constexpr std::int16_t kOwnCharacter = 511;
constexpr std::int16_t kOtherCharacter = 525;
constexpr std::int16_t kOpenChatSent = 1000;
constexpr std::int16_t kOpenChatReceived = 1001;
constexpr std::int16_t kSystemMessage03ED = 1005;
constexpr std::int16_t kEventDialogue = 1017;
constexpr std::int16_t kPartyChatSent = 1030;
constexpr std::int16_t kPartyChatReceived = 1031;
constexpr std::int16_t kRingChatSent = 1040;
constexpr std::int16_t kRingChatReceived = 1041;
constexpr std::int16_t kSignboard = 1050;
constexpr std::int16_t kSignboardAlt = 1051;
constexpr std::int16_t kShoutReceived = 1055;
constexpr std::int16_t kJobChatSent = 1060;
constexpr std::int16_t kJobChatReceived = 1061;
constexpr std::int16_t kChoiceOffered = 1526;
constexpr std::int16_t kChoiceSent = 1527;
constexpr std::int16_t kFlyingGarden = 3000;
constexpr std::int16_t kGolem = 6100;
constexpr std::int16_t kGolemCatalogue = 6370;
constexpr std::int16_t kPartyInvitation = 6602;
constexpr std::int16_t kParty = 6625;
constexpr std::int16_t kRingRoster = 6862;
constexpr std::int16_t kRingName = 6865;
constexpr std::int16_t kMemberList = 7151;
constexpr std::int16_t kCharacterRecord = 7171;
constexpr std::int16_t kBlockReceived = 8000;
constexpr std::int16_t kBlockSent = 8006;
constexpr std::int16_t kFlyingCastle = 8219;

// Login ports that make 16, 31 and 32 what they are.
constexpr bool is_branch_login_port(std::int16_t port) { return port >= 12100 && port <= 12199; }
constexpr bool is_main_login_port(std::int16_t port) { return port == 12000 || port == 12200; }

}  // namespace torv::packet_id
