// The save's short way for the packets the filter masks most often: what
// filter() would make of a packet, found from its text alone, without
// copying it or walking it through the whole filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "filter/filter_settings.h"
#include "filter/packet_filter.h"
#include "filter/filter_rules.h"
#include "filter/pass_report.h"
#include "log/field_rewrite.h"
#include "log/hex.h"
#include "log/id_set.h"

namespace torv {

// none: filter() must decide. rewritten: string fields written anew.
enum class QuickFilter { none, unchanged, rewritten };

// The fields written anew, in order, and what the text becomes with them.
struct QuickChanges {
  static constexpr std::size_t kMax = 4;
  // Left uninitialised: made for every packet, read up to count.
  struct Change {
    std::size_t at;    // where the field replaced starts in the text
    std::size_t rest;  // where the text goes on behind it
    const char* field;
    std::size_t field_size;
    std::optional<Replacement> kind;  // none: the own name inside a message
  };
  Change changes[kMax];
  std::size_t count;
  char built[512];  // a new field that is not a placeholder

  // The text's parts between the fields and the new fields, in order, into
  // `pieces` (room for 2 * kMax + 1); returns how many.
  std::size_t pieces(std::string_view pa, std::string_view* out) const {
    std::size_t n = 0, done = 0;
    for (std::size_t i = 0; i < count; ++i) {
      // Each change lies behind the one before and inside pa.
      out[n++] = std::string_view(pa.data() + done, changes[i].at - done);
      out[n++] = std::string_view(changes[i].field, changes[i].field_size);
      done = changes[i].rest;
    }
    out[n++] = std::string_view(pa.data() + done, pa.size() - done);
    return n;
  }
};

// Which of quick_filter's rules a packet id comes under with the settings:
// found once for an id, not for every packet.
struct QuickRule {
  enum Kind : std::uint8_t {
    filter,     // filter() decides
    unchanged,  // nothing to change
    chat_name,  // the speaker's name at `at`
    signboard,
    other_character,
    open_chat,
    system_message,  // 03ED, with the own name masked
    choice,
    login,
    login_result,
    character_selection,
    masked_whole,
  };
  Kind kind = filter;
  std::uint8_t at = 0;  // where the name is; for masked_whole, which walk
};
QuickRule quick_rule(std::int16_t packet, const FilterSettings& settings);

// The rules of every id for one save, looked up in a table: one branch on
// the rule for a packet rather than a series of them on its id.
class QuickPlan {
 public:
  // Ids in `untouched` go out unchanged; with masks false, every other id
  // is left to filter().
  QuickPlan(const FilterSettings& settings, const IdSet& untouched, bool masks);
  QuickRule rule(std::int16_t packet) const {
    const auto u = static_cast<std::uint16_t>(packet);
    return u < kIds ? rules_[u] : far_rule(packet);
  }

 private:
  // Ids up to the largest that has a rule of its own.
  static constexpr std::size_t kIds = 8256;
  QuickRule far_rule(std::int16_t packet) const;
  std::vector<QuickRule> rules_;
  FilterSettings settings_;
  IdSet untouched_;
  bool masks_;
};

// For the packets where it can, what filter() would make of pa, a packet of
// id `packet` completed by a line of that server port; the tally would hold
// the changes' rewrites and nothing else (so with own null, the texts the
// own name is looked for in are left to filter()).
QuickFilter quick_filter(std::string_view pa, std::int16_t packet, const FilterSettings& settings,
                         std::int16_t server_port, const OwnCharacter* own, QuickChanges& changes);

// What filter() does to the own character's packet (511) with privacy off,
// where its name's length byte is in the text: own set from it and the name
// written over. none where the filter must do it.
QuickFilter own_character_quick(std::string_view pa, OwnCharacter& own, QuickChanges& changes);

// What filter() does where privacy is on to the packets it touches whatever
// the boxes say: the own character's (511) read into own, and a login's
// password (16, 31) written over. none for other packets or where the filter
// must do it.
QuickFilter private_quick(std::string_view pa, std::int16_t packet, std::int16_t server_port, OwnCharacter& own,
                          QuickChanges& changes);
// own_character_quick where privacy is off (`masks`), else private_quick.
QuickFilter touched_quick(std::string_view pa, std::int16_t packet, bool masks, std::int16_t server_port,
                          OwnCharacter& own, QuickChanges& changes);

namespace quick_detail {

// name_unless_empty where the length byte or the first byte is cut short.
QuickFilter cut_name(std::string_view pa, std::size_t at, const FieldValue& value, Replacement kind,
                     QuickChanges& changes);

// A name field that an empty name keeps, at a place fixed by the layout; as
// FieldCursor::skip_str_empty tells it, a length byte or first byte cut short
// included.
inline QuickFilter name_unless_empty(std::string_view pa, std::size_t at, const FieldValue& value, Replacement kind,
                                     QuickChanges& changes) {
  if (pa.size() < at + 4) return cut_name(pa, at, value, kind, changes);
  const std::size_t n = hex_to_byte(pa.substr(at, 2));
  if (n == 0 || hex_to_byte(pa.substr(at + 2, 2)) == 0) return QuickFilter::unchanged;
  const FieldSplice splice = splice_string_field(pa, at, value);
  changes.changes[0] = {at, splice.rest, splice.field.data(), splice.field.size(), kind};
  changes.count = 1;
  return QuickFilter::rewritten;
}

QuickFilter other_rules(QuickRule rule, std::string_view pa, std::int16_t packet, const FilterSettings& settings,
                        std::int16_t server_port, const OwnCharacter* own, QuickChanges& changes);

}  // namespace quick_detail

// The same where the packet's rule is known: quick_rule(packet, settings).
// Inline for the chat packets, the most frequent.
inline QuickFilter quick_filter(QuickRule rule, std::string_view pa, std::int16_t packet,
                                const FilterSettings& settings, std::int16_t server_port, const OwnCharacter* own,
                                QuickChanges& changes) {
  if (rule.kind == QuickRule::chat_name)
    return quick_detail::name_unless_empty(pa, rule.at, filter_rules::kCharNameValue, Replacement::char_name, changes);
  return quick_detail::other_rules(rule, pa, packet, settings, server_port, own, changes);
}

}  // namespace torv
