/*
 * Holds the placeholder values shared by the filter's parts, the mapping from a box to its report
 * category, and the search for the own name in raw UTF-8 bytes. A search encodes the name once per
 * thread and gives a byte position, which mask_own_name then takes to write the masked copy. Both
 * steps must be given the same name, and the position counts only when the result was found.
 */
#include "filter/filter_rules.h"

#include <cstring>

#include "log/codec.h"
#include "log/packet_ids.h"

namespace torv::filter_rules {
namespace id = packet_id;

const FieldValue kCharNameValue{kCharName};
const FieldValue kOwnNameValue{kOwnName};
const FieldValue kOtherNameValue{kOtherName};
const FieldValue kTitleValue{u"（タイトル）"};
const FieldValue kBodyValue{u"（本文）"};
const FieldValue kEmptyValue{u""};
const FieldValue kRingNameValue{u"（リング名）"};
const FieldValue kCastleNameValue{u"（飛空城名）"};
const FieldValue kGardenNameValue{u"（飛空庭／テント名）"};
const FieldValue kGolemValue{u"（ゴーレム）"};
const FieldValue kPasswordValue{u"password"};
const FieldValue kAccountValue{u"1234"};
const FieldValue kSignboardValue{u"（看板）"};



// Boxes without a case of their own, such as kPrivacy, also count as placed.
Category category_of(int box) {
  switch (box) {
    case box::kOpen: return Category::open;
    case box::kPartner: return Category::partner;
    case box::kParty: return Category::party;
    case box::kRing: return Category::ring;
    case box::kWhisper: return Category::whisper;
    case box::kChatRoom: return Category::room;
    case box::kJob: return Category::job;
    case box::kShout: return Category::shout;
    default: return Category::placed;
  }
}

namespace {

// The own name's UTF-8, made again only when the name changes.
const std::string& own_name_utf8(const std::u16string& myname) {
  // One cache per thread, so no lock is needed. The returned reference holds the new name's bytes
  // once the same thread asks for another name.
  thread_local std::u16string name;
  thread_local std::string bytes;
  // Looked at for every text searched: sizes first, then the bytes at once.
  if (name.size() != myname.size() || std::memcmp(name.data(), myname.data(), 2 * name.size()) != 0) {
    name = myname;
    bytes = utf8_encode(name);
  }
  return bytes;
}

}  // namespace

std::size_t find_bytes(std::string_view text, std::string_view needle) {
  const std::size_t n = needle.size();
  if (n == 0) return 0;
  const char last = needle[n - 1];
  // Starting at n - 1 keeps the match start from going below zero, and a text shorter than the
  // needle skips the loop. For "ab" in "cbab", the b at 1 fails on the c before it, the b at 3
  // matches, and 2 is returned.
  for (std::size_t i = n - 1; i < text.size(); ++i) {
    const void* hit = std::memchr(text.data() + i, last, text.size() - i);
    if (!hit) break;
    i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (std::memcmp(text.data() + i - (n - 1), needle.data(), n - 1) == 0) return i - (n - 1);
  }
  return std::string_view::npos;
}

NameInBytes find_own_name(std::string_view bytes, const std::u16string& myname, std::size_t& at) {
  // The result is unknown, with at left as it was, when the bytes do not pass the check.
  if (myname.empty() || !utf8_reads_back(bytes)) return NameInBytes::unknown;
  return find_own_name_in_clean(bytes, myname, at);
}

NameInBytes find_own_name_in_clean(std::string_view bytes, const std::u16string& myname, std::size_t& at) {
  if (myname.empty()) return NameInBytes::unknown;
  at = find_bytes(bytes, own_name_utf8(myname));
  return at == std::string_view::npos ? NameInBytes::absent : NameInBytes::found;
}

// Nothing is checked here: at must come from a found result, and out must not overlap bytes. With
// 30 bytes and a 6-byte name at 9, the 21-byte placeholder gives 9 + 21 + 15 = 45.
std::size_t mask_own_name(std::string_view bytes, std::size_t at, const std::u16string& myname, char* out) {
  static const std::string placeholder = utf8_encode(kOwnName);
  const std::size_t name = own_name_utf8(myname).size();
  std::memcpy(out, bytes.data(), at);
  std::memcpy(out + at, placeholder.data(), placeholder.size());
  const std::size_t rest = bytes.size() - at - name;
  std::memcpy(out + at + placeholder.size(), bytes.data() + at + name, rest);
  return at + placeholder.size() + rest;
}

}  // namespace torv::filter_rules
