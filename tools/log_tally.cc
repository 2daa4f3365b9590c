/*
 * Works out the expected report by replaying the recorded facts in file order. For each packet
 * tally() follows the own name, drops the packet if its box is off, then counts the masked fields
 * and works through the texts. The own name carries over from packet to packet, so the order of
 * the facts matters.
 */
#include "log_tally.h"

#include <optional>

namespace torv::gen {
namespace {

Category category_of(int box) {
  switch (box) {
    case 0: return Category::open;
    case 1: return Category::partner;
    case 3: return Category::party;
    case 4: return Category::ring;
    case 5: return Category::whisper;
    case 6: return Category::room;
    case 8: return Category::job;
    case 13: return Category::shout;
    // Box 14 ends up here.
    default: return Category::placed;
  }
}

std::optional<std::size_t> find(const std::string& text, const std::string& pattern) {
  if (text.empty()) return std::nullopt;
  auto k = text.find(pattern);
  if (k == std::string::npos) return std::nullopt;
  return k;
}

std::uint64_t occurrences(const std::string& text, const std::string& pattern) {
  if (pattern.empty()) return 0;
  std::uint64_t n = 0;
  // Steps past each match, so overlaps don't count: "aa" occurs once in "aaa".
  for (auto k = text.find(pattern); k != std::string::npos; k = text.find(pattern, k + pattern.size())) ++n;
  return n;
}

// Where the last matching rule for a speaker -1 message cuts it.
std::optional<std::size_t> system_cut(const std::string& m) {
  std::optional<std::size_t> cut;
  if (auto k = find(m, "さんをパーティーへ誘いました")) cut = k;
  if (auto k = find(m, "さんはパーティーへの参加を拒否しました")) cut = k;
  // A later match overwrites an earlier cut, so the order of these rules decides.
  if (auto k = find(m, "さんに"); k && find(m, "を使用しました")) cut = k;
  if (auto k = find(m, "さんがあいさつをしています")) cut = k;
  return cut;
}

}  // namespace

PassReport tally(const std::vector<PacketFact>& facts, const FilterSettings& s, const std::string& own_at_start) {
  PassReport r;
  std::string myname = own_at_start;
  const bool privacy_off = s.off(box::kPrivacy);
  for (const PacketFact& f : facts) {
    ++r.packets_read;
    // Comes before the box test, so even a removed packet would set the name.
    if (f.own) myname = *f.own;
    if (f.box >= 0 && s.off(f.box)) {
      ++r.removed_of(category_of(f.box));
      continue;
    }
    ++r.packets_written;
    for (const auto& field : f.fields) {
      if (!field.always && !privacy_off) continue;
      if (field.only_if_not_empty && field.empty) continue;
      ++r.replaced_of(field.kind);
    }
    for (const std::string& text : f.texts) {
      std::string out = text;
      bool own_masked = false;
      if (s.off(box::kOwnName)) {
        if (auto k = find(text, myname)) {
          // Masks the first occurrence only; further ones are counted as left below.
          out = text.substr(0, *k) + "（自キャラ名）" + text.substr(*k + myname.size());
          own_masked = true;
        }
      }
      if (f.system && privacy_off) {
        if (auto k = system_cut(text)) {
          out = "（キャラ名）" + text.substr(*k);
          // The system rule starts again from the unmasked text, so an own-name mask made above no
          // longer counts.
          own_masked = false;
          ++r.replaced_of(Replacement::char_name);
        }
      }
      r.own_name_replaced += own_masked;
      r.own_name_left += occurrences(out, myname);
    }
  }
  return r;
}

}  // namespace torv::gen
