/*
 * Rewrites string and long fields inside a hex packet text, either in place or as pieces the
 * caller joins. A string rewrite reads the old length byte and looks for a zero byte in the old
 * data before anything is overwritten, since both decide the new field's size and ending. The
 * string overloads that edit text all end in rewrite, which differs only in where the new bytes
 * come from; FieldValue runs it twice in advance so that splicing can pick a finished field.
 */
#include "log/field_rewrite.h"

#include <algorithm>
#include <cstring>

#include "log/codec.h"
#include "log/hex.h"

namespace torv {
namespace {

constexpr std::size_t kMaxFieldBytes = 255;

using field_detail::cut;

// The bytes of utf8 that go into a field: as many whole characters as fit,
// a cut going back to where one begins.
std::size_t utf8_to_fit(std::string_view utf8, bool had_zero) {
  std::size_t m = std::min(utf8.size(), kMaxFieldBytes - (had_zero ? 1 : 0));
  // Here utf8[m] is the first byte left out; while it is a continuation byte the cut lies inside a
  // character. With three-byte characters and room for 254, m goes from 254 back to 252.
  if (m < utf8.size()) {
    while (m > 0 && (static_cast<unsigned char>(utf8[m]) & 0xC0) == 0x80) --m;
  }
  return m;
}

// encoded: the hex of value's UTF-8 where the caller has it. utf8, where
// not null, is value's UTF-8 in the encoder's forms (and value is not read).
void rewrite(std::string& text, std::int32_t p, std::u16string_view value, const std::string* encoded,
             std::int32_t& after_replace, const std::string_view* utf8 = nullptr) {
  const std::size_t at = p > 0 ? static_cast<std::size_t>(p - 1) : 0;
  const std::size_t n = hex_to_byte(cut(text, at, 2));
  const bool had_zero = field_detail::has_zero_pair(text, at + 2, 2 * n);

  char hex[2 + 2 * kMaxFieldBytes];
  std::size_t m = 0;  // bytes of the new field
  // Strictly below 255, so a zero byte still fits behind the ready hex; a longer value is encoded
  // again below, where it can be cut.
  if (encoded && encoded->size() / 2 < kMaxFieldBytes) {
    std::memcpy(hex + 2, encoded->data(), encoded->size());
    m = encoded->size() / 2;
  } else if (utf8) {
    m = utf8_to_fit(*utf8, had_zero);
    put_bytes_hex(utf8->substr(0, m), hex + 2);
  } else {
    // Whole code units while they fit; the field is built on the stack.
    const std::size_t room = kMaxFieldBytes - (had_zero ? 1 : 0);
    char field[kMaxFieldBytes];
    char* end = field;
    for (char16_t u : value) {
      // Stops at the first unit that does not fit, even if a later, shorter one would.
      if (static_cast<std::size_t>(end - field) + utf8_length(u) > room) break;
      end = utf8_put(u, end);
    }
    m = static_cast<std::size_t>(end - field);
    put_bytes_hex(std::string_view(field, m), hex + 2);
  }
  if (had_zero) {
    hex[2 + 2 * m] = hex[3 + 2 * m] = '0';
    ++m;
  }
  // Written last, because m counts the appended zero byte too.
  const char length = static_cast<char>(m);
  put_bytes_hex(std::string_view(&length, 1), hex);

  // Both ends are clamped, as replace throws for a start past the end and a length byte may claim
  // more than the text holds.
  const std::size_t head = std::min(at, text.size());
  const std::size_t tail = std::min(at + 2 + 2 * n, text.size());
  text.replace(head, tail - head, hex, 2 + 2 * m);
  // For p = 5 and two bytes without a zero byte this gives 11.
  after_replace = p + 2 + 2 * static_cast<std::int32_t>(m);
}

}  // namespace

// A code unit takes at most three bytes, each two hex digits; the surplus is trimmed after
// encoding.
FieldValue::FieldValue(std::u16string_view v) : value(v), hex(2 * 3 * v.size(), '\0') {
  std::string bytes = utf8_encode(v);
  hex.resize(static_cast<std::size_t>(put_bytes_hex(bytes, hex.data()) - hex.data()));
  // Written over an empty field and over one holding a zero byte.
  std::int32_t after = 0;
  field = "00";
  rewrite_string_field(field, 1, *this, after);
  // Length 1 and one zero byte, so the rewrite sees a zero and appends one.
  field_with_zero = "0100";
  rewrite_string_field(field_with_zero, 1, *this, after);
}

FieldSplice splice_string_field_utf8(std::string_view text, std::size_t at, std::string_view utf8, char* field) {
  const std::size_t n = hex_to_byte(cut(text, at, 2));
  const bool had_zero = field_detail::has_zero_pair(text, at + 2, 2 * n);
  std::size_t m = utf8_to_fit(utf8, had_zero);
  put_bytes_hex(utf8.substr(0, m), field + 2);
  if (had_zero) {
    field[2 + 2 * m] = field[3 + 2 * m] = '0';
    ++m;
  }
  std::memcpy(field, &hex_detail::kPairs[2 * m], 2);
  FieldSplice s;
  s.field = std::string_view(field, 2 + 2 * m);
  // With 10 characters, at = 4 and a length byte of 05, end is 16 while rest stops at 10.
  s.end = at + 2 + 2 * n;
  s.rest = std::min(s.end, text.size());
  return s;
}

void rewrite_string_field(std::string& text, std::int32_t p, std::u16string_view value, std::int32_t& after_replace) {
  rewrite(text, p, value, nullptr, after_replace);
}

void rewrite_string_field_utf8(std::string& text, std::int32_t p, std::string_view utf8,
                               std::int32_t& after_replace) {
  rewrite(text, p, {}, nullptr, after_replace, &utf8);
}

void rewrite_string_field(std::string& text, std::int32_t p, const FieldValue& value, std::int32_t& after_replace) {
  rewrite(text, p, value.value, &value.hex, after_replace);
}

std::string replace_string_field(std::string_view text, std::int32_t p, std::u16string_view value,
                                 std::int32_t& after_replace) {
  std::string out(text);
  rewrite_string_field(out, p, value, after_replace);
  return out;
}

std::string replace_long_field(std::string_view text, std::int32_t p, std::int32_t value,
                               std::int32_t& after_replace) {
  const std::size_t at = p > 0 ? static_cast<std::size_t>(p - 1) : 0;
  std::string out(text.substr(0, at < text.size() ? at : text.size()));
  out += long_to_hex(value);
  out.append(cut(text, at + 8));
  after_replace = p + 8;
  return out;
}

void rewrite_long_field(std::string& text, std::int32_t p, std::int32_t value, std::int32_t& after_replace) {
  const std::size_t at = p > 0 ? static_cast<std::size_t>(p - 1) : 0;
  // A field reaching past the end makes the text grow, so it is rebuilt; the result is complete
  // before it is assigned over its own source.
  if (at + 8 > text.size()) {
    text = replace_long_field(text, p, value, after_replace);
    return;
  }
  char digits[8];
  const auto u = static_cast<std::uint32_t>(value);
  // Highest digit first, from the unsigned form: -2 becomes FFFFFFFE.
  for (int i = 0; i < 8; ++i) digits[i] = "0123456789ABCDEF"[(u >> (28 - 4 * i)) & 15];
  std::memcpy(text.data() + at, digits, 8);
  after_replace = p + 8;
}

}  // namespace torv
