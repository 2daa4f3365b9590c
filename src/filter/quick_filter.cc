#include "filter/quick_filter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>
#include <utility>

#include "filter/filter_rules.h"
#include "log/field_cursor.h"
#include "log/field_rewrite.h"
#include "log/hex.h"
#include "log/codec.h"
#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "log/text_search.h"

namespace torv {
namespace {

using namespace filter_rules;
namespace id = packet_id;

// Steps through a packet's fields as FieldCursor does, on the text as read
// (no copy). Only length bytes are read: numbers are stepped over and read as
// 0, for walks whose visitor takes strings alone.
struct FieldSteps {
  std::string_view pa;
  std::int32_t po = 5;  // behind the id

  std::string_view field_text(std::size_t width) const {
    const auto start = static_cast<std::size_t>(po - 1);
    if (start >= pa.size()) return {};
    return pa.substr(start, width);
  }
  std::uint8_t get_byte() {
    const auto v = hex_to_byte(field_text(2));
    po += 2;
    return v;
  }
  std::int16_t get_integer() {
    po += 4;
    return 0;
  }
  std::int32_t get_dword() {
    po += 8;
    return 0;
  }
  void skip_str() {
    const std::int32_t n = get_byte();
    po += 2 * n;
  }
  void skip_bytes(std::int32_t n) { po += 2 * n; }
};

// Every string field of the packet written over with what value_of(field)
// gives (a placeholder and its kind, or no placeholder for a field left
// alone), as the filter's rules that mask fields do; with keep_empty, those
// that read as empty are left alone.
template <class ValueOf>
QuickFilter every_field(std::string_view text, std::int16_t packet, QuickChanges& changes, ValueOf value_of,
                        bool keep_empty = false) {
  FieldSteps c{text};
  changes.count = 0;
  bool fits = true;
  walk_fields(packet, c, [&](Field f) {
    // The cursor's copy of the text: the text's own would be kept in memory
    // for the visitor and read back as a whole while its halves are written.
    const std::string_view pa = c.pa;
    if (keep_empty) {
      // As FieldCursor::skip_str_empty: no length, or a zero first byte.
      const std::size_t at = static_cast<std::size_t>(c.po - 1);
      if (hex_to_byte(field_detail::cut(pa, at, 2)) == 0 || hex_to_byte(field_detail::cut(pa, at + 2, 2)) == 0) return;
    }
    const auto [value, kind] = value_of(f);
    if (!value) return;  // left as it is
    if (changes.count == QuickChanges::kMax) {
      fits = false;
      return;
    }
    const std::size_t at = static_cast<std::size_t>(c.po - 1);
    const std::size_t done = changes.count ? changes.changes[changes.count - 1].rest : 0;
    const FieldSplice splice = splice_string_field(pa, at, *value);
    // Fields cut off by the text's end go behind it, one after another.
    changes.changes[changes.count++] = {std::max(std::min(at, pa.size()), done), std::max(splice.rest, done),
                                        splice.field.data(), splice.field.size(), kind};
    c.po = static_cast<std::int32_t>(splice.end) + 1;  // stepped over here, not by the walk again
  });
  return fits ? QuickFilter::rewritten : QuickFilter::none;
}

// The packets masked whole, each with a walk of its own: with the id known
// when compiling, the walk's choice of layout and the placeholders fold away.
constexpr std::int16_t kMaskedWhole[] = {
    id::kFriendEntry,   id::kParty,         id::kRingRoster,    id::kRingName,        id::kFlyingCastle,
    id::kFlyingGarden,  id::kMailSent,      id::kMailReceived,  id::kGiftReceived,    id::kFriendRequest,
    id::kPartyInvitation, id::kBlockReceived, id::kBlockSent,   id::kGolem,           id::kGolemCatalogue};
template <std::int16_t Packet>
[[gnu::flatten]] QuickFilter masked_whole_of(std::string_view pa, QuickChanges& changes) {
  return every_field(pa, Packet, changes,
                     [](Field f) { return std::pair(&placeholder(Packet, f), replacement_kind(Packet, f)); });
}
// The same for the logins' account and password and the selection's names.
template <std::int16_t Packet>
[[gnu::flatten]] QuickFilter login_fields(std::string_view pa, QuickChanges& changes) {
  return every_field(pa, Packet, changes, [](Field f) {
    return f == Field::password ? std::pair(&kPasswordValue, Replacement::password)
                                : std::pair(&kAccountValue, Replacement::account);
  });
}
[[gnu::flatten]] QuickFilter selection_names(std::string_view pa, QuickChanges& changes) {
  return every_field(
      pa, id::kCharacterSelection, changes, [](Field) { return std::pair(&kCharNameValue, Replacement::char_name); },
      true);
}
using MaskedWay = QuickFilter (*)(std::string_view, QuickChanges&);
template <std::size_t... I>
constexpr std::array<MaskedWay, sizeof...(I)> masked_ways(std::index_sequence<I...>) {
  return {&masked_whole_of<kMaskedWhole[I]>...};
}
constexpr auto kMaskedWays = masked_ways(std::make_index_sequence<std::size(kMaskedWhole)>());
// Its place in kMaskedWhole, or none where it has no walk of its own.
std::optional<std::uint8_t> masked_way(std::int16_t packet) {
  for (std::size_t i = 0; i < std::size(kMaskedWhole); ++i) {
    if (kMaskedWhole[i] == packet) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

// FieldCursor::peek_str_bytes of the string field at `at`, on the text as
// read (no copy): its bytes up to the first zero byte, each pair read as
// hex_to_byte reads it.
std::size_t str_bytes_at(std::string_view pa, std::size_t at, char* bytes) {
  const std::size_t n = hex_to_byte(field_detail::cut(pa, at, 2)), from = at + 2;
  std::size_t i = 0;
  if (from + 2 * n <= pa.size()) {
    i = hex_pairs_to_bytes(pa.data() + from, n, bytes);
    if (const void* zero = std::memchr(bytes, 0, i)) return static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
  }
  for (; i < n; ++i) {  // from a pair that is not two digits, or one cut short
    const std::uint8_t b = hex_to_byte(field_detail::cut(pa, from + 2 * i, 2));
    if (b == 0) break;
    bytes[i] = static_cast<char>(b);
  }
  return i;
}

// The UTF-8 of the phrases looked for, made once for every thread.
struct Utf8Phrase {
  std::string after_name, also;
};
using Utf8Phrases = std::vector<Utf8Phrase>;
Utf8Phrases utf8_of(std::span<const NamingPhrase> phrases) {
  Utf8Phrases out;
  for (const NamingPhrase& p : phrases) out.push_back({utf8_encode(p.after_name), utf8_encode(p.also)});
  return out;
}

// A text field at `at` in which the filter masks the name in front of one of
// the phrases (the last that matches decides) or else, with myname, the own
// name: told from its bytes where they are clean UTF-8, in which matches of
// these texts begin and end where characters do, as in the decoded text.
QuickFilter names_in_text(std::string_view pa, std::size_t at, const std::u16string* myname,
                          const Utf8Phrases& phrases, QuickChanges& changes) {
  if (pa.size() < at + 2) return QuickFilter::none;
  char bytes[255];
  const std::string_view text(bytes, str_bytes_at(pa, at, bytes));
  if (!utf8_reads_back(text)) return QuickFilter::none;
  std::size_t from = std::string_view::npos;
  for (const Utf8Phrase& phrase : phrases) {
    const std::size_t k = find_bytes(text, phrase.after_name);
    if (k == std::string_view::npos) continue;
    if (!phrase.also.empty() && find_bytes(text, phrase.also) == std::string_view::npos) continue;
    from = k;
  }
  char value[kMaskedRoom];
  std::size_t size = 0;
  std::optional<Replacement> kind;
  if (from != std::string_view::npos) {
    static const std::string placeholder = utf8_encode(kCharName);
    std::memcpy(value, placeholder.data(), placeholder.size());
    std::memcpy(value + placeholder.size(), text.data() + from, text.size() - from);
    size = placeholder.size() + text.size() - from;
    kind = Replacement::char_name;
  } else if (myname) {
    std::size_t name_at = 0;
    switch (find_own_name_in_clean(text, *myname, name_at)) {
      case NameInBytes::unknown: return QuickFilter::none;
      case NameInBytes::absent: return QuickFilter::unchanged;
      case NameInBytes::found: break;
    }
    size = mask_own_name(text, name_at, *myname, value);
  } else {
    return QuickFilter::unchanged;
  }
  const FieldSplice splice = splice_string_field_utf8(pa, at, std::string_view(value, size), changes.built);
  changes.changes[0] = {at, splice.rest, splice.field.data(), splice.field.size(), kind};
  changes.count = 1;
  return QuickFilter::rewritten;
}

// Whether the own name is in the string field at `at` as the filter reads
// it: decoded by the cursor, then looked for in the text.
bool own_name_in_decoded(std::string_view pa, std::size_t at, const std::u16string& myname) {
  thread_local FieldCursor c;  // its buffers serve packet after packet
  thread_local std::u16string text;
  c.pa.assign(pa);
  c.po = static_cast<std::int32_t>(at) + 1;
  text.clear();
  c.append_str(text);
  return find_text(text, myname) != 0;
}

}  // namespace

QuickRule quick_rule(std::int16_t packet, const FilterSettings& settings) {
  if (const ChatLayout chat = chat_layout(packet); chat.box >= 0) {
    if (settings.off(chat.box)) return {};
    if (!settings.off(box::kPrivacy)) return {QuickRule::unchanged};
    return {QuickRule::chat_name, static_cast<std::uint8_t>(chat.name_at)};
  }
  if (!settings.off(box::kPrivacy)) return {};
  switch (packet) {
    case id::kSignboard:
    case id::kSignboardAlt: return {QuickRule::signboard, 12};
    case id::kOtherCharacter: return {QuickRule::other_character, 20};
    case id::kOpenChatReceived: return {QuickRule::open_chat};
    case id::kSystemMessage03ED:
      if (!settings.off(box::kOwnName)) return {};
      return {QuickRule::system_message};
    case id::kChoiceOffered: return {QuickRule::choice};
    case id::kAccountLoginBranch:
    case id::kAccountLoginMain: return {QuickRule::login};
    case id::kLoginResult: return {QuickRule::login_result};
    case id::kCharacterSelection: return {QuickRule::character_selection};
    default:
      if (!masked_whole(packet)) return {};
      if (const auto way = masked_way(packet)) return {QuickRule::masked_whole, *way};
      return {};
  }
}

QuickPlan::QuickPlan(const FilterSettings& settings, const IdSet& untouched, bool masks)
    : rules_(kIds), settings_(settings), untouched_(untouched), masks_(masks) {
  for (std::size_t u = 0; u < kIds; ++u) rules_[u] = far_rule(static_cast<std::int16_t>(u));
}

QuickRule QuickPlan::far_rule(std::int16_t packet) const {
  if (untouched_.has(packet)) return {QuickRule::unchanged};
  if (!masks_) return {};
  return quick_rule(packet, settings_);
}

namespace {

// The id, two longs and a byte, then the name: its length byte at 30.
constexpr std::size_t kOwnNameAt = 30;

// The own character as filter() reads it from its packet, where the name's
// length byte is in the text; false where the filter must read it.
bool read_own_character(std::string_view pa, OwnCharacter& own) {
  if (pa.size() < kOwnNameAt + 2) return false;
  own.myid = hex_to_long(pa.substr(4, 8));
  char bytes[255];
  char16_t units[255];  // never more units than bytes
  own.myname.assign(units, utf8_decode_to(std::string_view(bytes, str_bytes_at(pa, kOwnNameAt, bytes)), units));
  return true;
}

template <std::int16_t Packet>
[[gnu::flatten]] QuickFilter password_field(std::string_view pa, QuickChanges& changes) {
  return every_field(pa, Packet, changes, [](Field f) {
    return f == Field::password ? std::pair(&kPasswordValue, Replacement::password)
                                : std::pair(static_cast<const FieldValue*>(nullptr), Replacement::account);
  });
}

}  // namespace

QuickFilter private_quick(std::string_view pa, std::int16_t packet, std::int16_t server_port, OwnCharacter& own,
                          QuickChanges& changes) {
  switch (packet) {
    case id::kOwnCharacter: return read_own_character(pa, own) ? QuickFilter::unchanged : QuickFilter::none;
    case id::kAccountLoginBranch:
      if (!id::is_branch_login_port(server_port)) return QuickFilter::unchanged;
      return password_field<id::kAccountLoginBranch>(pa, changes);
    case id::kAccountLoginMain:
      if (!id::is_main_login_port(server_port)) return QuickFilter::unchanged;
      return password_field<id::kAccountLoginMain>(pa, changes);
    default: return QuickFilter::none;
  }
}

QuickFilter own_character_quick(std::string_view pa, OwnCharacter& own, QuickChanges& changes) {
  if (!read_own_character(pa, own)) return QuickFilter::none;
  const FieldSplice splice = splice_string_field(pa, kOwnNameAt, kOwnNameValue);
  changes.changes[0] = {kOwnNameAt, splice.rest, splice.field.data(), splice.field.size(), Replacement::own_name};
  changes.count = 1;
  return QuickFilter::rewritten;
}

QuickFilter touched_quick(std::string_view pa, std::int16_t packet, bool masks, std::int16_t server_port,
                          OwnCharacter& own, QuickChanges& changes) {
  if (!masks) return private_quick(pa, packet, server_port, own, changes);
  return packet == id::kOwnCharacter ? own_character_quick(pa, own, changes) : QuickFilter::none;
}

QuickFilter quick_filter(std::string_view pa, std::int16_t packet, const FilterSettings& settings,
                         std::int16_t server_port, const OwnCharacter* own, QuickChanges& changes) {
  return quick_filter(quick_rule(packet, settings), pa, packet, settings, server_port, own, changes);
}

QuickFilter quick_detail::cut_name(std::string_view pa, std::size_t at, const FieldValue& value, Replacement kind,
                                   QuickChanges& changes) {
  if (hex_to_byte(field_detail::cut(pa, at, 2)) == 0 || hex_to_byte(field_detail::cut(pa, at + 2, 2)) == 0) {
    return QuickFilter::unchanged;
  }
  // A length byte read: at lies inside the text.
  const FieldSplice splice = splice_string_field(pa, at, value);
  changes.changes[0] = {at, splice.rest, splice.field.data(), splice.field.size(), kind};
  changes.count = 1;
  return QuickFilter::rewritten;
}

QuickFilter quick_detail::other_rules(QuickRule rule, std::string_view pa, std::int16_t packet,
                                      const FilterSettings& settings, std::int16_t server_port, const OwnCharacter* own,
                                      QuickChanges& changes) {
  switch (rule.kind) {
    case QuickRule::filter: return QuickFilter::none;
    case QuickRule::unchanged: return QuickFilter::unchanged;
    case QuickRule::chat_name:
      return quick_detail::name_unless_empty(pa, rule.at, kCharNameValue, Replacement::char_name, changes);
    case QuickRule::signboard:
      return quick_detail::name_unless_empty(pa, rule.at, kSignboardValue, Replacement::signboard, changes);
    case QuickRule::other_character: {
      // A character's name; those of others (monsters, partners) stay.
      if (pa.size() < 22) return QuickFilter::none;
      if (!speaker_id::is_character(hex_to_long(pa.substr(4, 8)))) return QuickFilter::unchanged;
      const FieldSplice splice = splice_string_field(pa, rule.at, kOtherNameValue);
      changes.changes[0] = {rule.at, splice.rest, splice.field.data(), splice.field.size(), Replacement::other_name};
      changes.count = 1;
      return QuickFilter::rewritten;
    }
    case QuickRule::open_chat: {
      // Counting the own name left needs the texts decoded.
      if (!own) return QuickFilter::none;
      const std::u16string* myname = settings.off(box::kOwnName) ? &own->myname : nullptr;
      const std::int32_t speaker = hex_to_long(field_detail::cut(pa, 4, 8));
      static const Utf8Phrases system_texts = utf8_of(kNamingSystemTexts);
      // Without a whole length byte the message is empty: nothing to mask.
      const bool message = pa.size() >= 14;
      if (speaker == speaker_id::kSystem) {
        return message ? names_in_text(pa, 12, myname, system_texts, changes) : QuickFilter::unchanged;
      }
      if (speaker != speaker_id::kAnnounce) {
        int b = box::kPlaced;
        if (speaker_id::is_character(speaker)) b = box::kOpen;
        else if (speaker_id::is_partner(speaker)) b = box::kPartner;
        if (settings.off(b)) return QuickFilter::none;
      }
      if (!myname || !message) return QuickFilter::unchanged;
      static const Utf8Phrases none;
      if (const QuickFilter q = names_in_text(pa, 12, myname, none, changes); q != QuickFilter::none) return q;
      // Bytes that are not clean UTF-8: the message decoded as the filter
      // decodes it, which leaves it alone where the own name is not there.
      return own_name_in_decoded(pa, 12, *myname) ? QuickFilter::none : QuickFilter::unchanged;
    }
    case QuickRule::system_message: {
      if (!own) return QuickFilter::none;
      static const Utf8Phrases none;
      return names_in_text(pa, 4, &own->myname, none, changes);
    }
    case QuickRule::choice: {
      static const Utf8Phrases questions = utf8_of(kNamingQuestions);
      return names_in_text(pa, 4, nullptr, questions, changes);
    }
    case QuickRule::login: {
      const bool login = packet == id::kAccountLoginBranch ? id::is_branch_login_port(server_port)
                                                           : id::is_main_login_port(server_port);
      if (!login) return QuickFilter::unchanged;
      return packet == id::kAccountLoginBranch ? login_fields<id::kAccountLoginBranch>(pa, changes)
                                               : login_fields<id::kAccountLoginMain>(pa, changes);
    }
    case QuickRule::login_result: {
      // The result long behind the first, where the text holds it whole.
      if (!id::is_main_login_port(server_port)) return QuickFilter::unchanged;
      if (pa.size() < 20) return QuickFilter::none;
      static constexpr char kAccountLong[] = "000004D2";  // 1234
      changes.changes[0] = {12, 20, kAccountLong, 8, Replacement::account};
      changes.count = 1;
      return QuickFilter::rewritten;
    }
    case QuickRule::character_selection: return selection_names(pa, changes);
    case QuickRule::masked_whole: return kMaskedWays[rule.at](pa, changes);
  }
  return QuickFilter::none;
}

}  // namespace torv
