#include "filter/quick_filter.h"

#include <algorithm>
#include <utility>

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

// Every string field of the packet written over with what value_of(field)
// gives (a placeholder and its kind), as the filter's rules that mask every
// field do.
template <class ValueOf>
QuickFilter every_field(std::string_view pa, std::int16_t packet, QuickChanges& changes, ValueOf value_of) {
  thread_local FieldCursor c;
  c.pa.clear();  // and append: assign also looks for overlap
  c.pa.append(pa);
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
    const auto [value, kind] = value_of(f);
    const FieldSplice splice = splice_string_field(pa, at, *value);
    // Fields cut off by the text's end go behind it, one after another.
    changes.changes[changes.count++] = {std::max(std::min(at, pa.size()), done), std::max(splice.rest, done),
                                        splice.field.data(), splice.field.size(), kind};
  });
  return fits ? QuickFilter::rewritten : QuickFilter::none;
}

// A message in which the own name alone may be masked, told from its bytes.
QuickFilter own_name_only(std::string_view pa, std::size_t at, const OwnCharacter& own, QuickChanges& changes) {
  if (pa.size() < at + 2) return QuickFilter::none;
  thread_local FieldCursor c;
  c.pa.clear();
  c.pa.append(pa);
  c.po = static_cast<std::int32_t>(at + 1);
  char bytes[255];
  const std::string_view text(bytes, c.peek_str_bytes(bytes));
  std::size_t name_at = 0;
  switch (find_own_name(text, own.myname, name_at)) {
    case NameInBytes::unknown: return QuickFilter::none;
    case NameInBytes::absent: return QuickFilter::unchanged;
    case NameInBytes::found: break;
  }
  char masked[kMaskedRoom];
  const std::size_t size = mask_own_name(text, name_at, own.myname, masked);
  const FieldSplice splice = splice_string_field_utf8(pa, at, std::string_view(masked, size), changes.built);
  changes.changes[0] = {at, splice.rest, splice.field.data(), splice.field.size(), std::nullopt};
  changes.count = 1;
  return QuickFilter::rewritten;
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
                         std::int16_t server_port, const OwnCharacter* own, QuickChanges& changes) {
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
    case id::kOpenChatReceived: {
      if (!own || !settings.off(box::kOwnName) || pa.size() < 14) return QuickFilter::none;
      const std::int32_t speaker = hex_to_long(pa.substr(4, 8));
      if (speaker == speaker_id::kSystem) return QuickFilter::none;  // names in front of the system's phrases
      if (speaker != speaker_id::kAnnounce) {
        int b = box::kPlaced;
        if (speaker_id::is_character(speaker)) b = box::kOpen;
        else if (speaker_id::is_partner(speaker)) b = box::kPartner;
        if (settings.off(b)) return QuickFilter::none;
      }
      return own_name_only(pa, 12, *own, changes);
    }
    case id::kSystemMessage03ED:
      if (!own || !settings.off(box::kOwnName)) return QuickFilter::none;
      return own_name_only(pa, 4, *own, changes);
    case id::kAccountLoginBranch:
    case id::kAccountLoginMain: {
      const bool login = packet == id::kAccountLoginBranch ? id::is_branch_login_port(server_port)
                                                           : id::is_main_login_port(server_port);
      if (!login) return QuickFilter::unchanged;
      return every_field(pa, packet, changes, [](Field f) {
        return f == Field::password ? std::pair(&kPasswordValue, Replacement::password)
                                    : std::pair(&kAccountValue, Replacement::account);
      });
    }
    default:
      if (!masked_whole(packet)) return QuickFilter::none;
      return every_field(pa, packet, changes,
                         [packet](Field f) { return std::pair(&placeholder(packet, f), replacement_kind(packet, f)); });
  }
}

}  // namespace torv
