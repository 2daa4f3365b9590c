// What a save or a render did, counted by the code that does it: packets
// read and written, removed by category, left out, fields replaced by kind.
// Only what stands in the output counts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace torv {

// The chat categories a box removes, named as on the command line.
enum class Category : std::uint8_t { open, partner, party, ring, whisper, room, job, shout, placed };
constexpr std::size_t kCategoryCount = 9;
constexpr std::array<std::string_view, kCategoryCount> kCategoryKeys{
    "open", "partner", "party", "ring", "whisper", "room", "job", "shout", "placed"};

// The kinds of personal data a placeholder replaces.
enum class Replacement : std::uint8_t {
  char_name,    // （キャラ名）
  own_name,     // （自キャラ名） in packet 511
  other_name,   // （他キャラ名）
  ring_name,
  castle_name,
  garden_name,
  signboard,
  title,
  body,
  golem,
  account,      // the text "1234" and the number 1234
  password,
  emptied,      // texts made empty
};
constexpr std::size_t kReplacementCount = 13;
constexpr std::array<std::string_view, kReplacementCount> kReplacementKeys{
    "char_name", "own_name",  "other_name", "ring_name", "castle_name", "garden_name", "signboard",
    "title",     "body",      "golem",      "account",   "password",    "emptied"};

struct PassReport {
  std::uint64_t packets_read = 0;
  std::uint64_t packets_written = 0;  // a render: kept by the filter
  std::array<std::uint64_t, kCategoryCount> removed{};
  std::uint64_t left_out = 0;  // masking would make them too long to frame
  std::array<std::uint64_t, kReplacementCount> replaced{};
  std::uint64_t own_name_replaced = 0;  // inside messages
  std::uint64_t own_name_left = 0;      // own name as received, still in the texts
  std::uint64_t lines_passed_over = 0;

  std::uint64_t& removed_of(Category c) { return removed[static_cast<std::size_t>(c)]; }
  std::uint64_t& replaced_of(Replacement r) { return replaced[static_cast<std::size_t>(r)]; }
  std::uint64_t removed_of(Category c) const { return removed[static_cast<std::size_t>(c)]; }
  std::uint64_t replaced_of(Replacement r) const { return replaced[static_cast<std::size_t>(r)]; }
  std::uint64_t removed_total() const {
    std::uint64_t n = 0;
    for (auto v : removed) n += v;
    return n;
  }
  std::uint64_t replaced_total() const {
    std::uint64_t n = 0;
    for (auto v : replaced) n += v;
    return n;
  }

  PassReport& operator+=(const PassReport& o) {
    packets_read += o.packets_read;
    packets_written += o.packets_written;
    for (std::size_t i = 0; i < kCategoryCount; ++i) removed[i] += o.removed[i];
    left_out += o.left_out;
    for (std::size_t i = 0; i < kReplacementCount; ++i) replaced[i] += o.replaced[i];
    own_name_replaced += o.own_name_replaced;
    own_name_left += o.own_name_left;
    lines_passed_over += o.lines_passed_over;
    return *this;
  }
  // What was counted since `earlier`, a copy taken along the way.
  PassReport since(const PassReport& earlier) const {
    PassReport d = *this;
    d.packets_read -= earlier.packets_read;
    d.packets_written -= earlier.packets_written;
    for (std::size_t i = 0; i < kCategoryCount; ++i) d.removed[i] -= earlier.removed[i];
    d.left_out -= earlier.left_out;
    for (std::size_t i = 0; i < kReplacementCount; ++i) d.replaced[i] -= earlier.replaced[i];
    d.own_name_replaced -= earlier.own_name_replaced;
    d.own_name_left -= earlier.own_name_left;
    d.lines_passed_over -= earlier.lines_passed_over;
    return d;
  }
  bool operator==(const PassReport&) const = default;
};

// What the filter did to one packet, held until the pass knows whether the
// packet stands in the output. A field rewritten twice counts once, under
// the rewrite that stands.
struct PacketTally {
  std::optional<Category> removed;
  struct Rewrite {
    std::int32_t at;  // where the field starts
    std::optional<Replacement> kind;  // none: the own name inside a message
  };
  std::vector<Rewrite> rewrites;
  // Looking for the own name left takes decoding every message, so a pass
  // does it only when asked.
  bool count_own_name_left = false;
  std::uint64_t own_name_left = 0;

  void clear() {
    removed.reset();
    rewrites.clear();
    own_name_left = 0;
  }
  void rewrite(std::int32_t at, std::optional<Replacement> kind) {
    for (auto& r : rewrites) {
      if (r.at == at) {
        r.kind = kind;
        return;
      }
    }
    rewrites.push_back({at, kind});
  }
  // The packet removed, or standing in the output: what it counts for.
  void add_to(PassReport& report) const {
    if (removed) {
      ++report.removed_of(*removed);
      return;
    }
    for (const auto& r : rewrites) {
      if (r.kind) ++report.replaced_of(*r.kind);
      else ++report.own_name_replaced;
    }
    report.own_name_left += own_name_left;
  }
};

}  // namespace torv
