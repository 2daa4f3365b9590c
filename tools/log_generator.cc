#include "log_generator.h"

#include <random>
#include <vector>

#include "log/hex.h"
#include "log/packet_ids.h"

namespace torv::gen {
namespace id = packet_id;

PacketBuilder& PacketBuilder::byte(std::uint8_t v) {
  append_byte_hex(hex_, v);
  return *this;
}
PacketBuilder& PacketBuilder::word(std::int16_t v) {
  append_integer_hex(hex_, v);
  return *this;
}
PacketBuilder& PacketBuilder::dword(std::int32_t v) {
  hex_ += long_to_hex(v);
  return *this;
}
PacketBuilder& PacketBuilder::str(std::string_view bytes) {
  std::size_t n = bytes.size() > 255 ? 255 : bytes.size();
  byte(static_cast<std::uint8_t>(n));
  for (std::size_t i = 0; i < n; ++i) byte(static_cast<std::uint8_t>(bytes[i]));
  return *this;
}
PacketBuilder& PacketBuilder::skip(int n) {
  for (int i = 0; i < n; ++i) byte(static_cast<std::uint8_t>(i * 37 + 11));
  return *this;
}
std::string frame(std::string_view body) {
  std::string s = integer_to_hex(static_cast<std::int16_t>(body.size() / 2));
  s.append(body);
  return s;
}

namespace {

const char* const kNames[] = {"ミナト", "カエデ", "Rin", "ソラ", "ハルカ", "Kuro", "ユウキ", "アオイ", "不明な旅人", ""};
const char* const kOwnNames[] = {"ミナト", "カエデ", "Rin"};
const char* const kWords[] = {"こんにちは", "よろしく", "ありがとう", "了解です", "hello", "gg", "行きます", "待って",
                              "今どこ？", "OK", "またね", "すごい！", "どうも"};
const char* const kSystemTexts[] = {"さんをパーティーへ誘いました", "さんはパーティーへの参加を拒否しました",
                                    "さんにポーションを使用しました", "さんがあいさつをしています",
                                    "さんに", "を使用しました"};

class Generator {
 public:
  Generator(const Options& o, std::FILE* out) : o_(o), out_(out), rng_(o.seed) {}

  std::uint64_t run() {
    own_ = kOwnNames[pick(3)];
    if (o_.shape != Shape::normal) return stress();
    for (std::uint64_t n = 0;; ++n) {
      if (o_.target_bytes ? written_ >= o_.target_bytes : n >= o_.lines) break;
      line();
    }
    // Never leave a packet hanging at the end unless the mix asked for it.
    if (!pending_.empty()) emit(prefix(13000), pending_);
    return written_;
  }

  std::string text;  // used when out_ is null

 private:
  std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }
  bool chance(int percent) { return pick(100) < static_cast<std::uint32_t>(percent); }

  std::string name() { return kNames[pick(10)]; }

  // The fact of the packet being built; a scratch one when nobody asked.
  PacketFact& fact(std::int16_t packet, int box = -1) {
    if (!o_.facts) {
      scratch_ = {};
      return scratch_;
    }
    o_.facts->push_back({});
    o_.facts->back().id = packet;
    o_.facts->back().box = box;
    return o_.facts->back();
  }
  static std::string upto_zero(const std::string& s) { return s.substr(0, s.find('\0')); }
  // A name field of a chat packet: masked unless empty.
  std::string chat_name(PacketFact& f) {
    std::string n = name();
    f.fields.push_back({Replacement::char_name, n.empty(), true, false});
    return n;
  }
  std::string own_chat_name(PacketFact& f) {
    f.fields.push_back({Replacement::char_name, own_.empty(), true, false});
    return own_;
  }
  std::string field(PacketFact& f, Replacement kind, std::string value) {
    f.fields.push_back({kind, value.empty(), false, false});
    return value;
  }
  std::string searched(PacketFact& f, std::string value) {
    f.texts.push_back(upto_zero(value));
    return value;
  }
  std::string message() {
    std::string m = kWords[pick(13)];
    if (chance(30)) m += own_;  // own name inside messages
    if (chance(20)) m += kWords[pick(13)];
    if (chance(10)) m += own_ + "と" + own_;
    if (o_.mix == Mix::full) {
      if (chance(5)) m += std::string("\xC3\x41\x80\x42\xED\xA0\x80\xF0\x9F\x98\x80", 11);  // bad UTF-8
      if (chance(5)) m += std::string("\0ZZ", 3);                                          // zero byte inside
      if (chance(4)) m.clear();
    }
    return m;
  }

  std::string prefix(int port) {
    char buf[64];
    std::uint64_t t = clock_ += 1 + pick(900);
    std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu.%03llu srv:%d %s ",
                  static_cast<unsigned long long>(t / 3600000 % 24), static_cast<unsigned long long>(t / 60000 % 60),
                  static_cast<unsigned long long>(t / 1000 % 60), static_cast<unsigned long long>(t % 1000), port,
                  chance(50) ? "S" : "R");
    return buf;
  }

  bool more(std::uint64_t n) const { return o_.target_bytes ? written_ < o_.target_bytes : n < o_.lines; }

  void put(const std::string& bytes) {
    written_ += bytes.size();
    if (out_) std::fwrite(bytes.data(), 1, bytes.size(), out_);
    else text += bytes;
  }

  std::uint64_t stress() {
    const std::string end = o_.line_feed_only ? "\n" : "\r\n";
    switch (o_.shape) {
      case Shape::huge_line:
        put(prefix(13000));
        for (std::uint64_t n = 0; more(n); ++n) put(chat_packet());
        put(end);
        break;
      case Shape::long_lines: {
        const std::uint64_t each = (o_.target_bytes ? o_.target_bytes : o_.lines * 100) / 8;
        for (int k = 0; k < 8; ++k) {
          for (int i = 0; i < 200; ++i) line();
          if (!pending_.empty()) emit(prefix(13000), pending_);
          pending_.clear();
          const std::uint64_t stop = written_ + each;
          put(prefix(13000));
          while (written_ < stop) put(chat_packet());
          put(end);
        }
        break;
      }
      case Shape::tiny_lines:
        for (std::uint64_t n = 0; more(n); ++n) put(prefix(13000) + "000211F8" + end);
        break;
      default:
        for (std::uint64_t n = 0; more(n); ++n) {
          auto id = static_cast<std::int32_t>(30001 + n);
          put(prefix(13000) + PacketBuilder(id::kOtherCharacter).dword(id).dword(0).str(name()).framed() +
              PacketBuilder(id::kOpenChatReceived).dword(id).str(message()).framed() + end);
        }
        break;
    }
    return written_;
  }

  void emit(const std::string& pre, const std::string& hex) {
    std::string l = pre + hex + (o_.line_feed_only ? "\n" : "\r\n");
    written_ += l.size();
    if (out_) std::fwrite(l.data(), 1, l.size(), out_);
    else text += l;
  }

  std::int32_t speaker() {
    switch (pick(8)) {
      case 0: return -1;
      case 1: return 0;
      case 2: return 10000 + static_cast<std::int32_t>(pick(20001));
      case 3: return 30001 + static_cast<std::int32_t>(pick(100000));
      case 4: return -2 - static_cast<std::int32_t>(pick(1000));
      default: return 1 + static_cast<std::int32_t>(pick(9999));
    }
  }

  std::string system_message() {
    // One call after the other: the operands of + may be evaluated in either order.
    const std::string text = kSystemTexts[pick(6)];
    std::string m = name() + text;
    if (chance(30)) m += kSystemTexts[pick(6)];
    return m;
  }

  std::string chat_packet() {
    switch (pick(16)) {
      case 0:
        fact(id::kOpenChatSent, 0);
        return PacketBuilder(id::kOpenChatSent).str(message()).framed();
      case 1: {
        auto& f = fact(id::kChatRoomSent, 6);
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
        fact(id::kJobChatSent, 8);
        return PacketBuilder(id::kJobChatSent).byte(static_cast<std::uint8_t>(pick(6))).str(message()).framed();
      case 11: {
        auto& f = fact(id::kJobChatReceived, 8);
        auto job = static_cast<std::uint8_t>(pick(6));
        return PacketBuilder(id::kJobChatReceived).byte(job).str(chat_name(f)).str(message()).framed();
      }
      case 12: {
        auto& f = fact(id::kSystemMessage03ED);
        return PacketBuilder(id::kSystemMessage03ED).str(searched(f, message())).framed();
      }
      case 13:
        fact(id::kSystemMessage00BF);
        return PacketBuilder(id::kSystemMessage00BF).dword(7).str(message()).framed();
      default: {
        std::int32_t s = speaker();
        int box = s == -1 || s == 0 ? -1 : (s >= 1 && s <= 9999 ? 0 : (s >= 10000 && s <= 30000 ? 1 : 14));
        auto& f = fact(id::kOpenChatReceived, box);
        f.system = s == -1;
        return PacketBuilder(id::kOpenChatReceived).dword(s).str(searched(f, s == -1 ? system_message() : message())).framed();
      }
    }
  }

  std::string movement() {
    // Ids the program does not know: positions and states, some negative.
    const auto packet = static_cast<std::int16_t>(chance(80) ? 0x11F8 : (chance(50) ? 0x8123 : 0x0FA0 + pick(64)));
    fact(packet);
    PacketBuilder b(packet);
    b.dword(static_cast<std::int32_t>(pick(1 << 30))).word(static_cast<std::int16_t>(pick(30000)));
    b.word(static_cast<std::int16_t>(pick(30000))).byte(static_cast<std::uint8_t>(pick(8)));
    b.skip(static_cast<int>(pick(24)));
    return b.framed();
  }

  std::string other_packet(int& port) {
    using R = Replacement;
    switch (pick(34)) {
      case 0: {
        port = 12100 + static_cast<int>(pick(100));
        auto& f = fact(id::kAccountLoginBranch);
        f.fields.push_back({R::account});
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
        fact(id::kLoginResult).fields.push_back({R::account});
        return PacketBuilder(id::kLoginResult).dword(1).dword(static_cast<std::int32_t>(pick(3))).framed();
      case 3: {
        auto& f = fact(id::kCharacterSelection);
        PacketBuilder b(id::kCharacterSelection);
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
        return PacketBuilder(id::kFriendRequest).dword(5).str(field(f, R::char_name, name())).framed();
      }
      case 6: {
        auto& f = fact(id::kFriendEntry);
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
        own_ = kOwnNames[pick(3)];
        own_id_ = 1 + static_cast<std::int32_t>(pick(9999));
        auto& f = fact(id::kOwnCharacter);
        f.own = own_;
        field(f, R::own_name, own_);
        return PacketBuilder(id::kOwnCharacter).dword(own_id_).dword(own_id_ + 500000).dword(0).byte(1).str(own_).framed();
      }
      case 11: case 12: {
        std::int32_t c = chance(70) ? 1 + static_cast<std::int32_t>(pick(9999)) : speaker();
        auto& f = fact(id::kOtherCharacter);
        std::string n = name();
        if (c >= 1 && c <= 9999) field(f, R::other_name, n);
        return PacketBuilder(id::kOtherCharacter).dword(c).dword(2).str(n).framed();
      }
      case 13: {
        auto& f = fact(id::kEventDialogue);
        PacketBuilder b(id::kEventDialogue);
        b.dword(1).word(2);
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
        f.fields.push_back({R::signboard, board.empty(), true});
        return PacketBuilder(packet).dword(at).str(board).framed();
      }
      case 16: {
        auto& f = fact(id::kChoiceOffered);
        PacketBuilder b(id::kChoiceOffered);
        const char* q[] = {"どうしますか？", "ミナトさんの飛空庭に入りますか？", "ソラさんにアイテムを使用されました"};
        const std::uint32_t which = pick(3);
        if (which != 0) f.fields.push_back({R::char_name});
        b.str(q[which]);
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
        fact(id::kFlyingGarden).fields.push_back({R::garden_name});
        return PacketBuilder(id::kFlyingGarden).dword(1).str("x").byte(1).byte(2).byte(3).dword(4).str("空の庭").framed();
      case 19: {
        auto& f = fact(id::kGolem);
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
        fact(id::kMemberList);
        PacketBuilder b(id::kMemberList);
        b.dword(0);
        int n = static_cast<int>(pick(4)), m = chance(80) ? n : static_cast<int>(pick(5));
        b.byte(static_cast<std::uint8_t>(n));
        for (int i = 0; i < n; ++i) b.dword(20000 + static_cast<std::int32_t>(pick(30000)));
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

  void line() {
    int port = 13000;
    int count = o_.mix == Mix::bench ? (chance(3) ? 20 + static_cast<int>(pick(60)) : 1 + static_cast<int>(pick(2)))
                                     : 1 + static_cast<int>(pick(3));
    std::string hex = pending_;
    pending_.clear();
    for (int i = 0; i < count; ++i) {
      if (o_.mix == Mix::bench) {
        int r = static_cast<int>(pick(100));
        hex += r < 45 ? chat_packet() : (r < 95 ? movement() : other_packet(port));
      } else {
        hex += chance(45) ? chat_packet() : other_packet(port);
      }
      // A login ends its line whole, so it is read with its own port.
      if (port != 13000) break;
    }
    // Now and then the last packet runs over into the next line.
    if (port == 13000 && chance(o_.mix == Mix::bench ? 3 : 10) && hex.size() > 12) {
      std::size_t cut = hex.size() - 2 * (1 + pick(4));
      pending_ = hex.substr(cut);
      hex.resize(cut);
    }
    emit(prefix(port), hex);
  }

  const Options& o_;
  std::FILE* out_;
  std::mt19937_64 rng_;
  std::uint64_t written_ = 0;
  std::uint64_t clock_ = 36000000;
  std::string own_;
  std::int32_t own_id_ = 0;
  std::string pending_;
  PacketFact scratch_;
};

}  // namespace

std::uint64_t generate(const Options& options, std::FILE* out) { return Generator(options, out).run(); }

std::string generate_text(const Options& options) {
  Generator g(options, nullptr);
  g.run();
  return std::move(g.text);
}

}  // namespace torv::gen
