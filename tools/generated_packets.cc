// The packets the generator writes, one kind chosen at a time.
#include "generator.h"
#include "log/packet_ids.h"

namespace torv::gen::detail {
namespace id = packet_id;

// Draws 0 to 13 give one kind each, and 14 and 15 both give received open chat. Each case records
// its fact along with the bytes it builds, since tally() works from the facts alone. The second
// argument of fact() is the box whose off state removes the packet, and it must suit the switch in
// category_of().
std::string Generator::chat_packet() {
  switch (pick(16)) {
    case 0:
      fact(id::kOpenChatSent, 0);
      return PacketBuilder(id::kOpenChatSent).str(message()).framed();
    case 1: {
      // The reference points into the facts vector and holds only until the next fact() call,
      // which may move the elements. So one packet makes one fact() call and finishes with it
      // before another packet starts.
      auto& f = fact(id::kChatRoomSent, 6);
      // C++17 evaluates a chained call's object before its arguments, so the draws for an earlier
      // field come before those for a later one. Reordering the chain changes the log a seed
      // gives.
      return PacketBuilder(id::kChatRoomSent).str(own_chat_name(f)).str(message()).framed();
    }
    case 2: {
      auto& f = fact(id::kChatRoomReceived, 6);
      return PacketBuilder(id::kChatRoomReceived).str(chat_name(f)).str(message()).framed();
    }
    case 3: {
      auto& f = fact(id::kPartyChatSent, 3);
      return PacketBuilder(id::kPartyChatSent).str(own_chat_name(f)).str(message()).framed();
    }
    case 4: {
      auto& f = fact(id::kPartyChatReceived, 3);
      return PacketBuilder(id::kPartyChatReceived).str(chat_name(f)).str(message()).framed();
    }
    case 5: {
      auto& f = fact(id::kRingChatSent, 4);
      return PacketBuilder(id::kRingChatSent).str(own_chat_name(f)).str(message()).framed();
    }
    case 6: {
      auto& f = fact(id::kRingChatReceived, 4);
      return PacketBuilder(id::kRingChatReceived).str(chat_name(f)).str(message()).framed();
    }
    case 7: {
      auto& f = fact(id::kWhisperSent, 5);
      return PacketBuilder(id::kWhisperSent).str(chat_name(f)).str(message()).framed();
    }
    case 8: {
      auto& f = fact(id::kWhisperReceived, 5);
      return PacketBuilder(id::kWhisperReceived).str(chat_name(f)).str(message()).framed();
    }
    case 9: {
      auto& f = fact(id::kShoutReceived, 13);
      return PacketBuilder(id::kShoutReceived).str(chat_name(f)).str(message()).framed();
    }
    case 10:
      // No name is in this packet, so no field is recorded; the byte is a job from 0 to 5.
      fact(id::kJobChatSent, 8);
      return PacketBuilder(id::kJobChatSent).byte(static_cast<std::uint8_t>(pick(6))).str(message()).framed();
    case 11: {
      auto& f = fact(id::kJobChatReceived, 8);
      auto job = static_cast<std::uint8_t>(pick(6));
      return PacketBuilder(id::kJobChatReceived).byte(job).str(chat_name(f)).str(message()).framed();
    }
    case 12: {
      // No box is given, so it stays -1 and the tally never counts this packet as removed.
      // searched() records the message as a text in which the own name is looked for.
      auto& f = fact(id::kSystemMessage03ED);
      return PacketBuilder(id::kSystemMessage03ED).str(searched(f, message())).framed();
    }
    case 13:
      fact(id::kSystemMessage00BF);
      return PacketBuilder(id::kSystemMessage00BF).dword(7).str(message()).framed();
    default: {
      std::int32_t s = speaker();
      // The speaker's range picks the box: -1 and 0 have none, 1 to 9999 give box 0, 10000 to
      // 30000 give box 1, and the rest, negatives from -2 down included, give 14. Speaker 30001
      // therefore lands in box 14, which category_of() counts as placed.
      int box = s == -1 || s == 0 ? -1 : (s >= 1 && s <= 9999 ? 0 : (s >= 10000 && s <= 30000 ? 1 : 14));
      auto& f = fact(id::kOpenChatReceived, box);
      // Must agree with the text chosen below: the tally applies the system-text rules to this
      // packet only when the flag is set.
      f.system = s == -1;
      return PacketBuilder(id::kOpenChatReceived).dword(s).str(searched(f, s == -1 ? system_message() : message())).framed();
    }
  }
}

std::string Generator::movement() {
  // Ids the program does not know: positions and states, some negative.
  const auto packet = static_cast<std::int16_t>(chance(80) ? 0x11F8 : (chance(50) ? 0x8123 : 0x0FA0 + pick(64)));
  fact(packet);
  PacketBuilder b(packet);
  b.dword(static_cast<std::int32_t>(pick(1 << 30))).word(static_cast<std::int16_t>(pick(30000)));
  b.word(static_cast<std::int16_t>(pick(30000))).byte(static_cast<std::uint8_t>(pick(8)));
  // Adds 0 to 23 filler bytes to the 11 already there (id 2, dword 4, two words 4, byte 1), so
  // bodies run from 11 to 34 bytes.
  b.skip(static_cast<int>(pick(24)));
  return b.framed();
}

// Only the three login kinds write to port; line() sees the change, stops adding packets and
// writes the line with that port. Draws 32 and 33 fall through to movement(), and kinds with two
// case labels come up twice as often. Fields are recorded in the order the packet holds them.
std::string Generator::other_packet(int& port) {
  using R = Replacement;
  switch (pick(34)) {
    case 0: {
      // Gives a port from 12100 to 12199, never the 13000 that line() takes to mean no login.
      port = 12100 + static_cast<int>(pick(100));
      auto& f = fact(id::kAccountLoginBranch);
      f.fields.push_back({R::account});
      // The last flag is always, so the password counts as replaced even while the privacy box is
      // on. The account before it counts only when that box is off.
      f.fields.push_back({R::password, false, false, true});
      return PacketBuilder(id::kAccountLoginBranch).str("account" + std::to_string(pick(99))).str("hunter2").framed();
    }
    case 1: {
      port = chance(50) ? 12000 : 12200;
      auto& f = fact(id::kAccountLoginMain);
      f.fields.push_back({R::account});
      f.fields.push_back({R::password, false, false, true});
      return PacketBuilder(id::kAccountLoginMain).str("account" + std::to_string(pick(99))).str("s3cret!").framed();
    }
    case 2:
      port = chance(50) ? 12000 : 12200;
      // One account replacement is expected here although the body holds two dwords and no string.
      fact(id::kLoginResult).fields.push_back({R::account});
      return PacketBuilder(id::kLoginResult).dword(1).dword(static_cast<std::int32_t>(pick(3))).framed();
    case 3: {
      auto& f = fact(id::kCharacterSelection);
      PacketBuilder b(id::kCharacterSelection);
      // The count runs from 0 to 3 and is written ahead of the names. With 0 no field is recorded;
      // an empty name is recorded but not counted, because chat_name() sets only_if_not_empty.
      int n = static_cast<int>(pick(4));
      b.byte(static_cast<std::uint8_t>(n));
      for (int i = 0; i < n; ++i) b.str(chat_name(f));
      return b.framed();
    }
    case 4: {
      auto& f = fact(id::kWhisperNotFound, 5);
      return PacketBuilder(id::kWhisperNotFound).dword(3).str(chat_name(f)).framed();
    }
    case 5: {
      auto& f = fact(id::kFriendRequest);
      // field() differs from chat_name(): it leaves only_if_not_empty false, so an empty name
      // still counts as a replacement.
      return PacketBuilder(id::kFriendRequest).dword(5).str(field(f, R::char_name, name())).framed();
    }
    case 6: {
      auto& f = fact(id::kFriendEntry);
      // Taken into a variable first, so the name's field and draws come ahead of those of the
      // later string.
      std::string n = field(f, R::char_name, name());
      return PacketBuilder(id::kFriendEntry).dword(9).str(n).skip(12).str(field(f, R::emptied, "フレンドです")).framed();
    }
    case 7: {
      auto& f = fact(id::kMailSent);
      std::string n = field(f, R::char_name, name());
      std::string t = field(f, R::title, "件名");
      return PacketBuilder(id::kMailSent).str(n).str(t).str(field(f, R::body, message())).framed();
    }
    case 8: {
      auto& f = fact(id::kMailReceived);
      std::string n = field(f, R::char_name, name());
      std::string t = field(f, R::title, "お知らせ");
      return PacketBuilder(id::kMailReceived).skip(12).str(n).str(t).str(field(f, R::body, message())).framed();
    }
    case 9: {
      auto& f = fact(id::kGiftReceived);
      std::string n = field(f, R::char_name, name());
      return PacketBuilder(id::kGiftReceived).skip(8).str(n).str(field(f, R::body, "プレゼント")).framed();
    }
    case 10: {
      // Changes the own name for the packets that follow too: message() and own_chat_name() read
      // own_ from here on.
      own_ = kOwnNames[pick(3)];
      own_id_ = 1 + static_cast<std::int32_t>(pick(9999));
      auto& f = fact(id::kOwnCharacter);
      // tally() switches to this name before it looks at the packet's own texts, and keeps it
      // until the next fact that sets one.
      f.own = own_;
      field(f, R::own_name, own_);
      return PacketBuilder(id::kOwnCharacter).dword(own_id_).dword(own_id_ + 500000).dword(0).byte(1).str(own_).framed();
    }
    case 11: case 12: {
      // 70% are sure to be in 1 to 9999; the rest come from speaker(), which lands there in three
      // of eight draws.
      std::int32_t c = chance(70) ? 1 + static_cast<std::int32_t>(pick(9999)) : speaker();
      auto& f = fact(id::kOtherCharacter);
      std::string n = name();
      // Only ids 1 to 9999 count as a name to replace. For another id, such as 10000, the name is
      // still written but the tally expects it to stay.
      if (c >= 1 && c <= 9999) field(f, R::other_name, n);
      return PacketBuilder(id::kOtherCharacter).dword(c).dword(2).str(n).framed();
    }
    case 13: {
      auto& f = fact(id::kEventDialogue);
      PacketBuilder b(id::kEventDialogue);
      b.dword(1).word(2);
      // Gives 0 to 3 lines, and each is its own entry in texts, so the own name can be masked once
      // per line. The closing string is not recorded.
      int n = static_cast<int>(pick(4));
      b.byte(static_cast<std::uint8_t>(n));
      for (int i = 0; i < n; ++i) b.str(searched(f, message()));
      return b.word(0).str("村長").framed();
    }
    case 14: case 15: {
      const std::int16_t packet = chance(50) ? id::kSignboard : id::kSignboardAlt;
      auto& f = fact(packet);
      const auto at = 1 + static_cast<std::int32_t>(pick(9999));
      std::string board = chance(20) ? "" : "露店やってます";
      // The flags are empty and only_if_not_empty: a blank board, about one in five, adds no
      // replacement.
      f.fields.push_back({R::signboard, board.empty(), true});
      return PacketBuilder(packet).dword(at).str(board).framed();
    }
    case 16: {
      auto& f = fact(id::kChoiceOffered);
      PacketBuilder b(id::kChoiceOffered);
      const char* q[] = {"どうしますか？", "ミナトさんの飛空庭に入りますか？", "ソラさんにアイテムを使用されました"};
      const std::uint32_t which = pick(3);
      // The first question has no name in it; the other two start with one, so exactly one
      // replacement is expected for them.
      if (which != 0) f.fields.push_back({R::char_name});
      b.str(q[which]);
      // The two counts are drawn apart, so a packet may hold 3 choice bytes and no choice text, or
      // the reverse.
      int n = static_cast<int>(pick(4)), t = static_cast<int>(pick(4));
      b.byte(static_cast<std::uint8_t>(n));
      for (int i = 0; i < n; ++i) b.byte(static_cast<std::uint8_t>(i + 1));
      b.byte(static_cast<std::uint8_t>(t));
      for (int i = 0; i < t; ++i) b.str(kWords[pick(13)]);
      return b.framed();
    }
    case 17:
      fact(id::kChoiceSent);
      return PacketBuilder(id::kChoiceSent).byte(static_cast<std::uint8_t>(pick(4))).framed();
    case 18:
      // Only one of the two strings is recorded as a personal field.
      fact(id::kFlyingGarden).fields.push_back({R::garden_name});
      return PacketBuilder(id::kFlyingGarden).dword(1).str("x").byte(1).byte(2).byte(3).dword(4).str("空の庭").framed();
    case 19: {
      auto& f = fact(id::kGolem);
      // Two fields for the two strings, with no flags set, so both count whenever the privacy box
      // is off.
      f.fields.push_back({R::golem});
      f.fields.push_back({R::emptied});
      return PacketBuilder(id::kGolem).skip(18).str("ゴレ").str("売ります").framed();
    }
    case 20: {
      auto& f = fact(id::kGolemCatalogue);
      f.fields.push_back({R::golem});
      f.fields.push_back({R::emptied});
      return PacketBuilder(id::kGolemCatalogue).dword(1).str("カタログ").str("説明").framed();
    }
    case 21: {
      auto& f = fact(id::kPartyInvitation);
      return PacketBuilder(id::kPartyInvitation).dword(1).str(field(f, R::char_name, name())).framed();
    }
    case 22: {
      auto& f = fact(id::kParty);
      return PacketBuilder(id::kParty).dword(1).dword(2).str(field(f, R::char_name, name())).framed();
    }
    case 23: {
      auto& f = fact(id::kRingRoster);
      return PacketBuilder(id::kRingRoster).dword(1).dword(2).str(field(f, R::char_name, name())).framed();
    }
    case 24:
      fact(id::kRingName).fields.push_back({R::ring_name});
      return PacketBuilder(id::kRingName).dword(1).dword(2).str("星の輪").framed();
    case 25: {
      // No field is recorded, so the tally expects the names in this packet to stay as they are.
      fact(id::kMemberList);
      PacketBuilder b(id::kMemberList);
      b.dword(0);
      // In a fifth of the packets the name count is drawn by itself from 0 to 4, so it can differ
      // from the other lists: n = 2 with m = 4 gives two ids and four names.
      int n = static_cast<int>(pick(4)), m = chance(80) ? n : static_cast<int>(pick(5));
      b.byte(static_cast<std::uint8_t>(n));
      for (int i = 0; i < n; ++i) b.dword(20000 + static_cast<std::int32_t>(pick(30000)));
      // Each list repeats its own count byte: two of dwords, then one of bytes, then seven of
      // words.
      for (int list = 0; list < 2; ++list) {
        b.byte(static_cast<std::uint8_t>(n));
        for (int i = 0; i < n; ++i) b.dword(i);
      }
      b.byte(static_cast<std::uint8_t>(n));
      for (int i = 0; i < n; ++i) b.byte(1);
      for (int list = 0; list < 7; ++list) {
        b.byte(static_cast<std::uint8_t>(n));
        for (int i = 0; i < n; ++i) b.word(3);
      }
      b.byte(static_cast<std::uint8_t>(m));
      for (int i = 0; i < m; ++i) b.str(name());
      return b.framed();
    }
    case 26: {
      // Like the member list, this holds a name that no field records.
      fact(id::kCharacterRecord);
      PacketBuilder b(id::kCharacterRecord);
      b.dword(speaker()).dword(1).dword(2).byte(3);
      for (int i = 0; i < 7; ++i) b.word(4);
      return b.str(name()).framed();
    }
    case 27: {
      auto& f = fact(id::kBlockReceived);
      return PacketBuilder(id::kBlockReceived).dword(1).str(field(f, R::char_name, name())).framed();
    }
    case 28: {
      auto& f = fact(id::kBlockSent);
      return PacketBuilder(id::kBlockSent).str(field(f, R::char_name, name())).framed();
    }
    case 29:
      fact(id::kFlyingCastle).fields.push_back({R::castle_name});
      return PacketBuilder(id::kFlyingCastle).str("天空城").framed();
    case 30: {
      // Runs from 0x8000 to 0xFFFE, which is -32768 to -2 as a signed word, so -1 never comes up.
      const auto packet = static_cast<std::int16_t>(0x8000 + pick(0x7FFF));
      fact(packet);
      return PacketBuilder(packet).dword(1).framed();
    }
    case 31:
      // Ends before its fields: read as speaker 0 and an empty message.
      fact(id::kOpenChatReceived).texts.push_back("");
      return PacketBuilder(id::kOpenChatReceived).framed();
    default: return movement();
  }
}

}  // namespace torv::gen::detail
