// The generator's state and the small steps every kind of packet uses. Only
// the generator's own files include it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "log_generator.h"

namespace torv::gen::detail {

// pick(10) in name() relies on there being ten entries. The empty one tests fields without a name,
// and the first three are also own names, so another character can share the own name.
const char* const kNames[] = {"ミナト", "カエデ", "Rin", "ソラ", "ハルカ", "Kuro", "ユウキ", "アオイ", "不明な旅人", ""};
const char* const kOwnNames[] = {"ミナト", "カエデ", "Rin"};
// Callers use pick(13), so a change in the number of entries must be made there too.
const char* const kWords[] = {"こんにちは", "よろしく", "ありがとう", "了解です", "hello", "gg", "行きます", "待って",
                              "今どこ？", "OK", "またね", "すごい！", "どうも"};
// The last two are halves of one rule in system_cut(), which needs both in the message; one alone
// cuts nothing.
const char* const kSystemTexts[] = {"さんをパーティーへ誘いました", "さんはパーティーへの参加を拒否しました",
                                    "さんにポーションを使用しました", "さんがあいさつをしています",
                                    "さんに", "を使用しました"};

// Holds the state of one log. The order of draws from rng_ is part of the result: an added,
// dropped or moved pick() changes everything after it for the same seed.
class Generator {
 public:
  // Keeps a reference to the options, which must outlive the generator.
  Generator(const Options& o, std::FILE* out) : o_(o), out_(out), rng_(o.seed) {}

  std::uint64_t run();

  std::string text;  // used when out_ is null

 private:
  // Uses a plain remainder because the standard fixes the engine's numbers but not those of its
  // distributions. n must not be 0.
  std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }
  bool chance(int percent) { return pick(100) < static_cast<std::uint32_t>(percent); }

  std::string name() { return kNames[pick(10)]; }

  // The fact of the packet being built; a scratch one when nobody asked.
  PacketFact& fact(std::int16_t packet, int box = -1) {
    if (!o_.facts) {
      // Cleared for each packet so that fields and texts don't pile up when no facts are wanted.
      scratch_ = {};
      return scratch_;
    }
    o_.facts->push_back({});
    o_.facts->back().id = packet;
    o_.facts->back().box = box;
    return o_.facts->back();
  }
  // Without a zero byte find() gives npos, and substr then keeps the whole string.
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
    // The longest possible result is 74 bytes, well under the 255 at which PacketBuilder::str()
    // cuts, so the recorded text matches the packet's.
    std::string m = kWords[pick(13)];
    if (chance(30)) m += own_;  // own name inside messages
    if (chance(20)) m += kWords[pick(13)];
    if (chance(10)) m += own_ + "と" + own_;
    if (o_.mix == Mix::full) {
      if (chance(5)) m += std::string("\xC3\x41\x80\x42\xED\xA0\x80\xF0\x9F\x98\x80", 11);  // bad UTF-8
      // The explicit length is needed: built from a bare literal, the string would end at the zero
      // byte.
      if (chance(5)) m += std::string("\0ZZ", 3);                                          // zero byte inside
      if (chance(4)) m.clear();
    }
    return m;
  }

  std::string prefix(int port) {
    char buf[64];
    // The clock is in milliseconds, starts at 10:00:00.000 and moves on by 1 to 900 a line. A
    // first pick of 249 prints 10:00:00.250.
    std::uint64_t t = clock_ += 1 + pick(900);
    std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu.%03llu srv:%d %s ",
                  static_cast<unsigned long long>(t / 3600000 % 24), static_cast<unsigned long long>(t / 60000 % 60),
                  static_cast<unsigned long long>(t / 1000 % 60), static_cast<unsigned long long>(t % 1000), port,
                  chance(50) ? "S" : "R");
    return buf;
  }

  // A byte target, when set, takes the place of the line count.
  bool more(std::uint64_t n) const { return o_.target_bytes ? written_ < o_.target_bytes : n < o_.lines; }

  // Adds no line end, so stress() can build one line from many calls.
  void put(const std::string& bytes) {
    written_ += bytes.size();
    if (out_) std::fwrite(bytes.data(), 1, bytes.size(), out_);
    else text += bytes;
  }

  std::uint64_t stress();

  void emit(const std::string& pre, const std::string& hex) {
    std::string l = pre + hex + (o_.line_feed_only ? "\n" : "\r\n");
    written_ += l.size();
    if (out_) std::fwrite(l.data(), 1, l.size(), out_);
    else text += l;
  }

  std::int32_t speaker() {
    // Five draws cover the special ranges; the other three give 1 to 9999.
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

  std::string chat_packet();
  std::string movement();
  std::string other_packet(int& port);
  void line();

  const Options& o_;
  std::FILE* out_;
  std::mt19937_64 rng_;
  std::uint64_t written_ = 0;
  std::uint64_t clock_ = 36000000;
  std::string own_;
  std::int32_t own_id_ = 0;
  // Hex digits cut from the end of the last line, which must open the next one.
  std::string pending_;
  PacketFact scratch_;
};

}  // namespace torv::gen::detail
