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
    std::string m = name() + kSystemTexts[pick(6)];
    if (chance(30)) m += kSystemTexts[pick(6)];
    return m;
  }

  std::string chat_packet() {
    switch (pick(16)) {
      case 0: return PacketBuilder(id::kOpenChatSent).str(message()).framed();
      case 1: return PacketBuilder(id::kChatRoomSent).str(own_).str(message()).framed();
      case 2: return PacketBuilder(id::kChatRoomReceived).str(name()).str(message()).framed();
      case 3: return PacketBuilder(id::kPartyChatSent).str(own_).str(message()).framed();
      case 4: return PacketBuilder(id::kPartyChatReceived).str(name()).str(message()).framed();
      case 5: return PacketBuilder(id::kRingChatSent).str(own_).str(message()).framed();
      case 6: return PacketBuilder(id::kRingChatReceived).str(name()).str(message()).framed();
      case 7: return PacketBuilder(id::kWhisperSent).str(name()).str(message()).framed();
      case 8: return PacketBuilder(id::kWhisperReceived).str(name()).str(message()).framed();
      case 9: return PacketBuilder(id::kShoutReceived).str(name()).str(message()).framed();
      case 10: return PacketBuilder(id::kJobChatSent).byte(static_cast<std::uint8_t>(pick(6))).str(message()).framed();
      case 11:
        return PacketBuilder(id::kJobChatReceived).byte(static_cast<std::uint8_t>(pick(6))).str(name()).str(message()).framed();
      case 12: return PacketBuilder(id::kSystemMessage03ED).str(message()).framed();
      case 13: return PacketBuilder(id::kSystemMessage00BF).dword(7).str(message()).framed();
      default: {
        std::int32_t s = speaker();
        return PacketBuilder(id::kOpenChatReceived).dword(s).str(s == -1 ? system_message() : message()).framed();
      }
    }
  }

  std::string movement() {
    // Ids the program does not know: positions and states, some negative.
    PacketBuilder b(static_cast<std::int16_t>(chance(80) ? 0x11F8 : (chance(50) ? 0x8123 : 0x0FA0 + pick(64))));
    b.dword(static_cast<std::int32_t>(pick(1 << 30))).word(static_cast<std::int16_t>(pick(30000)));
    b.word(static_cast<std::int16_t>(pick(30000))).byte(static_cast<std::uint8_t>(pick(8)));
    b.skip(static_cast<int>(pick(24)));
    return b.framed();
  }

  std::string other_packet(int& port) {
    switch (pick(34)) {
      case 0: port = 12100 + static_cast<int>(pick(100));
        return PacketBuilder(id::kAccountLoginBranch).str("account" + std::to_string(pick(99))).str("hunter2").framed();
      case 1: port = chance(50) ? 12000 : 12200;
        return PacketBuilder(id::kAccountLoginMain).str("account" + std::to_string(pick(99))).str("s3cret!").framed();
      case 2: port = chance(50) ? 12000 : 12200;
        return PacketBuilder(id::kLoginResult).dword(1).dword(static_cast<std::int32_t>(pick(3))).framed();
      case 3: {
        PacketBuilder b(id::kCharacterSelection);
        int n = static_cast<int>(pick(4));
        b.byte(static_cast<std::uint8_t>(n));
        for (int i = 0; i < n; ++i) b.str(name());
        return b.framed();
      }
      case 4: return PacketBuilder(id::kWhisperNotFound).dword(3).str(name()).framed();
      case 5: return PacketBuilder(id::kFriendRequest).dword(5).str(name()).framed();
      case 6: return PacketBuilder(id::kFriendEntry).dword(9).str(name()).skip(12).str("フレンドです").framed();
      case 7: return PacketBuilder(id::kMailSent).str(name()).str("件名").str(message()).framed();
      case 8: return PacketBuilder(id::kMailReceived).skip(12).str(name()).str("お知らせ").str(message()).framed();
      case 9: return PacketBuilder(id::kGiftReceived).skip(8).str(name()).str("プレゼント").framed();
      case 10:
        own_ = kOwnNames[pick(3)];
        own_id_ = 1 + static_cast<std::int32_t>(pick(9999));
        return PacketBuilder(id::kOwnCharacter).dword(own_id_).dword(own_id_ + 500000).dword(0).byte(1).str(own_).framed();
      case 11: case 12: {
        std::int32_t c = chance(70) ? 1 + static_cast<std::int32_t>(pick(9999)) : speaker();
        return PacketBuilder(id::kOtherCharacter).dword(c).dword(2).str(name()).framed();
      }
      case 13: {
        PacketBuilder b(id::kEventDialogue);
        b.dword(1).word(2);
        int n = static_cast<int>(pick(4));
        b.byte(static_cast<std::uint8_t>(n));
        for (int i = 0; i < n; ++i) b.str(message());
        return b.word(0).str("村長").framed();
      }
      case 14: case 15: return PacketBuilder(chance(50) ? id::kSignboard : id::kSignboardAlt)
                   .dword(1 + static_cast<std::int32_t>(pick(9999))).str(chance(20) ? "" : "露店やってます").framed();
      case 16: {
        PacketBuilder b(id::kChoiceOffered);
        const char* q[] = {"どうしますか？", "ミナトさんの飛空庭に入りますか？", "ソラさんにアイテムを使用されました"};
        b.str(q[pick(3)]);
        int n = static_cast<int>(pick(4)), t = static_cast<int>(pick(4));
        b.byte(static_cast<std::uint8_t>(n));
        for (int i = 0; i < n; ++i) b.byte(static_cast<std::uint8_t>(i + 1));
        b.byte(static_cast<std::uint8_t>(t));
        for (int i = 0; i < t; ++i) b.str(kWords[pick(13)]);
        return b.framed();
      }
      case 17: return PacketBuilder(id::kChoiceSent).byte(static_cast<std::uint8_t>(pick(4))).framed();
      case 18: return PacketBuilder(id::kFlyingGarden).dword(1).str("x").byte(1).byte(2).byte(3).dword(4).str("空の庭").framed();
      case 19: return PacketBuilder(id::kGolem).skip(18).str("ゴレ").str("売ります").framed();
      case 20: return PacketBuilder(id::kGolemCatalogue).dword(1).str("カタログ").str("説明").framed();
      case 21: return PacketBuilder(id::kPartyInvitation).dword(1).str(name()).framed();
      case 22: return PacketBuilder(id::kParty).dword(1).dword(2).str(name()).framed();
      case 23: return PacketBuilder(id::kRingRoster).dword(1).dword(2).str(name()).framed();
      case 24: return PacketBuilder(id::kRingName).dword(1).dword(2).str("星の輪").framed();
      case 25: {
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
        PacketBuilder b(id::kCharacterRecord);
        b.dword(speaker()).dword(1).dword(2).byte(3);
        for (int i = 0; i < 7; ++i) b.word(4);
        return b.str(name()).framed();
      }
      case 27: return PacketBuilder(id::kBlockReceived).dword(1).str(name()).framed();
      case 28: return PacketBuilder(id::kBlockSent).str(name()).framed();
      case 29: return PacketBuilder(id::kFlyingCastle).str("天空城").framed();
      case 30: return PacketBuilder(static_cast<std::int16_t>(0x8000 + pick(0x7FFF))).dword(1).framed();
      case 31: return PacketBuilder(id::kOpenChatReceived).framed();  // ends before its fields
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
};

}  // namespace

std::uint64_t generate(const Options& options, std::FILE* out) { return Generator(options, out).run(); }

std::string generate_text(const Options& options) {
  Generator g(options, nullptr);
  g.run();
  return std::move(g.text);
}

}  // namespace torv::gen
