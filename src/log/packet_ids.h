// The packet ids the program knows. Every packet body starts with its id (a
// signed word); the fields behind it, read in this order:
//
//   16  account login (port 12100..12199)  string account, string password
//   31  account login (port 12000, 12200)  string account, string password
//   32  login result (port 12000, 12200)   long, long result
//   40  character selection                count x string name
//   191 system message 00BF                long, string message
//   201 whisper sent                       string partner, string message
//   202 whisper partner not found          long, string partner
//   206 whisper received                   string partner, string message
//   211 friend request received            long, string name
//   220 friend entry                       long, string name, skip 12, string friend text
//   245 mail sent                          string addressee, string title, string body
//   247 mail received                      skip 12, string sender, string title, string body
//   320 chat room sent                     string own name, string message
//   321 chat room received                 string speaker, string message
//   500 gift received                      skip 8, string sender, string body
//   511 own character                      long own id, long second id, long, byte, string own name
//   525 other character                    long id, long, string name
//   1000 open chat sent                    string message
//   1001 open chat received                long speaker id, string message
//   1005 system message 03ED               string message
//   1017 event dialogue                    long, word, count x string line, word, string title
//   1030/1031 party chat sent/received     string own name or speaker, string message
//   1040/1041 ring chat sent/received      string own name or speaker, string message
//   1050/1051 signboard                    long character id, string text
//   1055 shout received                    string speaker, string message
//   1060 job chat sent                     byte job, string message
//   1061 job chat received                 byte job, string speaker, string message
//   1526 choice offered                    string question, count x byte number, count x string text
//   1527 choice sent                       byte choice
//   3000 flying garden or tent             long, string, byte, byte, byte, long, string garden name
//   6100 golem                             skip 18, string golem name, string golem text
//   6370 golem catalogue                   long, string name, string text
//   6602 party invitation received         long, string name
//   6625 party                             long, long, string name
//   6862 ring roster                       long, long, string name
//   6865 ring name                         long, long, string ring name
//   7151 member list                       long, count x long id, count x long, count x long,
//                                          count x byte, 7 x (count x word), count x string name
//   7171 character record                  long id, long, long, byte, 7 words, string name
//   8000 block received                    long, string name
//   8006 block sent                        string name
//   8219 flying castle                     string castle name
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
