#include "filter/quick_filter.h"

#include <algorithm>

#include "filter/filter_rules.h"
#include "log/field_cursor.h"
#include "log/field_rewrite.h"
#include "log/hex.h"
#include "log/packet_ids.h"
#include "log/packet_layout.h"

namespace torv {
namespace {

using namespace filter_rules;
namespace id = packet_id;

// A name field that an empty name keeps, at a place fixed by the layout.
// Where the length byte or the first byte is cut short, the filter decides.
inline QuickFilter name_unless_empty(std::string_view pa, std::size_t at, const FieldValue& value, Replacement kind,
                              QuickChanges& changes) {
  if (pa.size() < at + 4) return QuickFilter::none;
  const std::size_t n = hex_to_byte(pa.substr(at, 2));
  if (n == 0 || hex_to_byte(pa.substr(at + 2, 2)) == 0) return QuickFilter::unchanged;
  const FieldSplice splice = splice_string_field(pa, at, value);
  changes.changes[0] = {at, splice.rest, splice.field.data(), splice.field.size(), kind};
  changes.count = 1;
  return QuickFilter::rewritten;
}

// Every string field of the packet, as the filter's privacy rule masks them.
QuickFilter whole(std::string_view pa, std::int16_t packet, QuickChanges& changes) {
  thread_local FieldCursor c;
  c.pa.assign(pa);
  c.begin();
  changes.count = 0;
  bool fits = true;
  walk_fields(packet, c, [&](Field f) {
    if (changes.count == QuickChanges::kMax) {
      fits = false;
      return;
    }
    const std::size_t at = static_cast<std::size_t>(c.po - 1);
    const std::size_t done = changes.count ? changes.changes[changes.count - 1].rest : 0;
    const FieldSplice splice = splice_string_field(pa, at, placeholder(packet, f));
    // Fields cut off by the text's end go behind it, one after another.
    changes.changes[changes.count++] = {std::max(std::min(at, pa.size()), done), std::max(splice.rest, done),
                                        splice.field.data(), splice.field.size(), replacement_kind(packet, f)};
  });
  return fits ? QuickFilter::rewritten : QuickFilter::none;
}

}  // namespace

std::size_t QuickChanges::pieces(std::string_view pa, std::string_view* out) const {
  std::size_t n = 0, done = 0;
  for (std::size_t i = 0; i < count; ++i) {
    out[n++] = pa.substr(done, changes[i].at - done);
    out[n++] = std::string_view(changes[i].field, changes[i].field_size);
    done = changes[i].rest;
  }
  out[n++] = pa.substr(done);
  return n;
}

QuickFilter quick_filter(std::string_view pa, std::int16_t packet, const FilterSettings& settings,
                         QuickChanges& changes) {
  if (const ChatLayout chat = chat_layout(packet); chat.box >= 0) {
    if (settings.off(chat.box)) return QuickFilter::none;
    if (!settings.off(box::kPrivacy)) return QuickFilter::unchanged;
    return name_unless_empty(pa, chat.name_at, kCharNameValue, Replacement::char_name, changes);
  }
  if (!settings.off(box::kPrivacy)) return QuickFilter::none;
  switch (packet) {
    case id::kSignboard:
    case id::kSignboardAlt:
      return name_unless_empty(pa, 12, kSignboardValue, Replacement::signboard, changes);
    case id::kOtherCharacter: {
      // A character's name; those of others (monsters, partners) stay.
      if (pa.size() < 22) return QuickFilter::none;
      if (!speaker_id::is_character(hex_to_long(pa.substr(4, 8)))) return QuickFilter::unchanged;
      const FieldSplice splice = splice_string_field(pa, 20, kOtherNameValue);
      changes.changes[0] = {20, splice.rest, splice.field.data(), splice.field.size(), Replacement::other_name};
      changes.count = 1;
      return QuickFilter::rewritten;
    }
    default:
      return masked_whole(packet) ? whole(pa, packet, changes) : QuickFilter::none;
  }
}

}  // namespace torv
