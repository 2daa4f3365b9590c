#include "filter/packet_filter.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "filter/filter_rules.h"
#include "log/codec.h"
#include "log/field_rewrite.h"
#include "log/hex.h"
#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "log/text_search.h"

namespace torv {
namespace id = packet_id;

namespace {

using namespace filter_rules;

class Pass {
 public:
  Pass(FieldCursor& c, const FilterSettings& s, std::int16_t port, OwnCharacter& own, PacketTally* tally)
      : c_(c), s_(s), port_(port), own_(own), tally_(tally) {}

  void run();

 private:
  bool privacy_off() const { return s_.off(box::kPrivacy); }
  void remove(int box) {
    c_.pa.clear();
    if (tally_) tally_->removed = category_of(box);
  }
  // kind none: the own name inside a message.
  template <class Value>
  void rewrite(std::int32_t p, const Value& value, std::optional<Replacement> kind) {
    rewrite_string_field(c_.pa, p, value, c_.after_replace);
    if (tally_) tally_->rewrite(p, kind);
  }
  // Rewrites the string at po and goes on behind it.
  void rewrite_next(const FieldValue& value, Replacement kind) {
    rewrite(c_.po, value, kind);
    c_.po = c_.after_replace;
  }
  // Rewrites the string at p for each phrase found in text: the placeholder
  // in place of the name that stands in front of the phrase, the text as it
  // was from the phrase on. Each phrase looks at the text as received; the
  // last match decides.
  void mask_names_before(std::int32_t p, const std::u16string& text, std::span<const NamingPhrase> phrases) {
    for (const NamingPhrase& phrase : phrases) {
      const std::size_t k = find_phrase(text, phrase);
      if (!k) continue;
      thread_local std::u16string t;  // one buffer, not one a match
      t.assign(kCharName);
      t.append(text, k - 1);
      rewrite(p, t, Replacement::char_name);
    }
  }
  // The string at po, read into one buffer that every packet reuses.
  const std::u16string& text_at_cursor() {
    thread_local std::u16string text;
    text.clear();
    c_.append_str(text);
    return text;
  }
  // Chat of a category: gone while its box is off, the name masked while
  // privacy is off.
  void chat(std::int16_t packet, int category);
  void login(std::int16_t packet);
  void own_character();
  bool mask_own_name(std::int32_t p, const std::u16string& message);
  // What the bytes of the string at po tell of the own name in it, where
  // they are clean UTF-8: found (at name_at_ of bytes_) or absent. Only the
  // texts they cannot tell of are decoded.
  NameInBytes own_name_in_bytes();
  // After found: the string at p with the own name masked in its bytes.
  void mask_own_name_in_bytes(std::int32_t p);
  void open_chat();
  bool stage_privacy(std::int16_t packet);
  void stage_dialogue();

  FieldCursor& c_;
  const FilterSettings& s_;
  std::int16_t port_;
  OwnCharacter& own_;
  PacketTally* tally_;
  char bytes_[255];  // of the string own_name_in_bytes looked at
  std::size_t count_ = 0, name_at_ = 0;
};

void Pass::chat(std::int16_t packet, int category) {
  if (s_.off(category)) return remove(category);
  if (!privacy_off()) return;
  walk_fields(packet, c_, [&](Field f) {
    if (f != Field::name) return;
    std::int32_t p = c_.po;
    if (!c_.skip_str_empty()) rewrite(p, kCharNameValue, Replacement::char_name);
  });
}

void Pass::login(std::int16_t packet) {
  bool login = packet == id::kAccountLoginBranch ? id::is_branch_login_port(port_) : id::is_main_login_port(port_);
  if (!login) return;
  walk_fields(packet, c_, [&](Field f) {
    // The password is a credential: it never leaves in the clear, whatever
    // the privacy box says.
    if (f == Field::password) rewrite_next(kPasswordValue, Replacement::password);
    else if (privacy_off()) rewrite_next(kAccountValue, Replacement::account);
  });
}

void Pass::own_character() {
  walk_fields(id::kOwnCharacter, c_,
              FieldVisitor{[&](Field) {
                             std::int32_t p = c_.po;
                             own_.myname.assign(text_at_cursor());  // keeps its room
                             if (privacy_off()) rewrite(p, kOwnNameValue, Replacement::own_name);
                           },
                           [&](Field f, std::int32_t v) {
                             if (f == Field::own_id) own_.myid = v;
                           }});
}

bool Pass::mask_own_name(std::int32_t p, const std::u16string& message) {
  if (!s_.off(box::kOwnName)) return false;
  std::size_t k = find_text(message, own_.myname);
  if (k == 0) return false;
  thread_local std::u16string masked;
  masked.assign(message, 0, k - 1);
  masked += kOwnName;
  masked.append(message, std::min(k - 1 + own_.myname.size(), message.size()));
  rewrite(p, masked, std::nullopt);
  return true;
}

NameInBytes Pass::own_name_in_bytes() {
  count_ = c_.peek_str_bytes(bytes_);
  return find_own_name(std::string_view(bytes_, count_), own_.myname, name_at_);
}

void Pass::mask_own_name_in_bytes(std::int32_t p) {
  char masked[kMaskedRoom];
  const std::size_t size = filter_rules::mask_own_name(std::string_view(bytes_, count_), name_at_, own_.myname, masked);
  rewrite_string_field_utf8(c_.pa, p, std::string_view(masked, size), c_.after_replace);
  if (tally_) tally_->rewrite(p, std::nullopt);
}

void Pass::open_chat() {
  std::int32_t speaker = 0;
  auto message_field = [&](Field) {
    std::int32_t p = c_.po;
    // The message is only looked at for masking; most packets need just the speaker.
    const bool names = speaker == speaker_id::kSystem && privacy_off();
    thread_local std::u16string message;  // one buffer, not one a packet
    message.clear();
    const NameInBytes look = s_.off(box::kOwnName) && !names ? own_name_in_bytes() : NameInBytes::unknown;
    if (look != NameInBytes::unknown) {
      c_.skip_str();
      if (look == NameInBytes::found) mask_own_name_in_bytes(p);
    } else {
      // Read where the own name is looked for and its bytes could not tell,
      // or for the names in front of the system's phrases.
      if (s_.off(box::kOwnName) || names) c_.append_str(message);
      mask_own_name(p, message);
    }
    if (speaker == speaker_id::kSystem) {
      if (privacy_off()) mask_names_before(p, message, kNamingSystemTexts);
      return;
    }
    if (speaker == speaker_id::kAnnounce) return;
    int b = box::kPlaced;
    if (speaker_id::is_character(speaker)) b = box::kOpen;
    else if (speaker_id::is_partner(speaker)) b = box::kPartner;
    if (s_.off(b)) remove(b);
  };
  walk_fields(id::kOpenChatReceived, c_, FieldVisitor{message_field, [&](Field, std::int32_t v) { speaker = v; }});
}

bool Pass::stage_privacy(std::int16_t packet) {
  if (!privacy_off()) return false;
  if (masked_whole(packet)) {
    walk_fields(packet, c_, [&](Field f) { rewrite_next(placeholder(packet, f), replacement_kind(packet, f)); });
    return true;
  }
  switch (packet) {
    case id::kLoginResult:
      if (!id::is_main_login_port(port_)) return true;
      walk_fields(packet, c_, [&](Field, std::int32_t) {
        constexpr std::int32_t kLongChars = 8;  // the long just read
        rewrite_long_field(c_.pa, c_.po - kLongChars, 1234, c_.after_replace);
        if (tally_) tally_->rewrite(c_.po - kLongChars, Replacement::account);
        c_.po = c_.after_replace;
      });
      return true;
    case id::kCharacterSelection: {
      thread_local std::vector<bool> empty;
      empty.clear();
      walk_fields(packet, c_, [&](Field) { empty.push_back(c_.skip_str_empty()); });
      c_.begin();
      std::size_t i = 0;
      walk_fields(packet, c_, [&](Field) {
        if (!empty[i++]) rewrite_next(kCharNameValue, Replacement::char_name);
      });
      return true;
    }
    case id::kOtherCharacter: {
      std::int32_t character = 0;
      walk_fields(packet, c_, FieldVisitor{[&](Field) {
                                             if (speaker_id::is_character(character)) {
                                               rewrite_next(kOtherNameValue, Replacement::other_name);
                                             }
                                           },
                                           [&](Field, std::int32_t v) { character = v; }});
      return true;
    }
    case id::kSignboard:
    case id::kSignboardAlt:
      walk_fields(packet, c_, [&](Field) {
        std::int32_t p = c_.po;
        if (!c_.skip_str_empty()) rewrite(p, kSignboardValue, Replacement::signboard);
      });
      return true;
    case id::kChoiceOffered:
      walk_fields(packet, c_, [&](Field f) {
        if (f != Field::question) return;
        std::int32_t p = c_.po;
        mask_names_before(p, text_at_cursor(), kNamingQuestions);
      });
      return true;
    default:
      return false;
  }
}

void Pass::stage_dialogue() {
  walk_fields(id::kEventDialogue, c_, [&](Field f) {
    if (f != Field::line) return;
    std::int32_t p = c_.po;
    const NameInBytes look = own_name_in_bytes();
    if (look == NameInBytes::absent) return c_.skip_str();
    if (look == NameInBytes::found) {
      mask_own_name_in_bytes(p);
      c_.po = c_.after_replace;
      return;
    }
    if (mask_own_name(p, text_at_cursor())) c_.po = c_.after_replace;
  });
}

void Pass::run() {
  std::int16_t packet = c_.begin();
  if (const int chat_box = chat_layout(packet).box; chat_box >= 0) return chat(packet, chat_box);
  switch (packet) {
    case id::kJobChatSent:
      if (s_.off(box::kJob)) remove(box::kJob);
      return;
    case id::kOpenChatSent:
      if (s_.off(box::kOpen)) remove(box::kOpen);
      return;
    case id::kSystemMessage00BF: return;
    case id::kOwnCharacter: return own_character();
    case id::kOpenChatReceived: return open_chat();
    case id::kAccountLoginBranch:
    case id::kAccountLoginMain: return login(packet);
    case id::kSystemMessage03ED:
      if (s_.off(box::kOwnName)) {
        walk_fields(packet, c_, [&](Field) {
          std::int32_t p = c_.po;
          const NameInBytes look = own_name_in_bytes();
          if (look == NameInBytes::unknown) {
            mask_own_name(p, text_at_cursor());
            return;
          }
          c_.skip_str();
          if (look == NameInBytes::found) mask_own_name_in_bytes(p);
        });
      }
      return;
    case id::kEventDialogue:
      if (s_.off(box::kOwnName)) stage_dialogue();
      return;
    default:
      break;
  }
  stage_privacy(packet);
}

// Occurrences of the own name as received in the texts of the filtered
// packet that the name-in-text view searches.
std::uint64_t own_name_left(const std::string& pa, std::u16string_view myname) {
  if (myname.empty() || pa.size() < 4) return 0;
  FieldCursor c;
  c.pa = pa;
  const std::int16_t packet = c.begin();
  if (packet != id::kOpenChatReceived && packet != id::kSystemMessage03ED && packet != id::kEventDialogue) return 0;
  std::uint64_t n = 0;
  walk_fields(packet, c, [&](Field f) {
    if (f != Field::message && f != Field::line) return;
    const std::u16string text = c.get_str();
    for (auto k = text.find(myname); k != std::u16string::npos; k = text.find(myname, k + myname.size())) ++n;
  });
  return n;
}

}  // namespace

const std::string& filter(FieldCursor& cursor, const FilterSettings& settings, std::int16_t server_port,
                          OwnCharacter& own, PacketTally* tally) {
  if (tally) tally->clear();
  Pass(cursor, settings, server_port, own, tally).run();
  if (tally && tally->count_own_name_left && !cursor.pa.empty()) {
    tally->own_name_left = own_name_left(cursor.pa, own.myname);
  }
  return cursor.pa;
}

}  // namespace torv
