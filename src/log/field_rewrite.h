// Writing placeholder values over fields of a packet text. The packet's
// length prefix is not part of the text; the log writer recomputes it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "log/hex.h"

namespace torv {

// Replaces the string field whose length byte is at position p. Exactly one
// zero byte is appended when the old field held any. A value that would not
// fit the length byte (255 bytes with the zero byte) keeps as many whole code
// units as fit. Sets after_replace to the position behind the new field.
std::string replace_string_field(std::string_view text, std::int32_t p, std::u16string_view value,
                                 std::int32_t& after_replace);
// The same in text itself: no new string where the 8 characters lie inside.
void rewrite_long_field(std::string& text, std::int32_t p, std::int32_t value, std::int32_t& after_replace);
// The same on text in place.
void rewrite_string_field(std::string& text, std::int32_t p, std::u16string_view value, std::int32_t& after_replace);

// The same with the value given as UTF-8 in the forms the encoder writes
// (one to three bytes a code unit), cut where a character begins.
void rewrite_string_field_utf8(std::string& text, std::int32_t p, std::string_view utf8,
                               std::int32_t& after_replace);

// A value written over many fields (a placeholder), encoded once.
struct FieldValue {
  explicit FieldValue(std::u16string_view v);
  std::u16string_view value;  // outlives this
  std::string hex;            // of its UTF-8
  // The whole new field, length byte on, over a field that held no zero
  // byte and over one that did.
  std::string field, field_with_zero;
};
void rewrite_string_field(std::string& text, std::int32_t p, const FieldValue& value, std::int32_t& after_replace);

// What rewrite_string_field does to the string field whose length byte is
// at offset `at` (0-based, at most text's size), as pieces: the text up to
// `at`, `field`, and the text from `rest` on. Nothing is copied.
struct FieldSplice {
  std::string_view field;
  std::size_t rest = 0;
  std::size_t end = 0;  // where the old field ends by its length byte, maybe past the text
};
// Inline: the save calls it for most packets it masks.
FieldSplice splice_string_field(std::string_view text, std::size_t at, const FieldValue& value);
// The same for rewrite_string_field_utf8, the new field written into `field`
// (room for 512 characters).
FieldSplice splice_string_field_utf8(std::string_view text, std::size_t at, std::string_view utf8, char* field);

// Replaces the 8 hex characters at p, whatever they held.
std::string replace_long_field(std::string_view text, std::int32_t p, std::int32_t value,
                               std::int32_t& after_replace);

namespace field_detail {

// The `count` characters of text from `from`, as many as it holds.
inline std::string_view cut(std::string_view text, std::size_t from, std::size_t count = std::string_view::npos) {
  if (from >= text.size()) return {};
  return std::string_view(text.data() + from, std::min(count, text.size() - from));
}

// True when a pair of hex characters at an even offset of text's
// [from, from + count) is "00" (the range cut short by the text's end).
inline bool has_zero_pair(std::string_view text, std::size_t from, std::size_t count) {
  const std::string_view hex = cut(text, from, count);
  std::size_t i = 0;
#if defined(__SSE2__)
  // Pairs compared as 16-bit lanes; the last pairs read by a load that ends
  // with them, reaching back into the text (so, no scalar tail).
  if (hex.size() % 2 == 0 && from + hex.size() >= 16) {
    const __m128i zeros = _mm_set1_epi16(0x3030);
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= hex.size(); i += 16)
      any = _mm_or_si128(any, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hex.data() + i)), zeros));
    auto m = static_cast<unsigned>(_mm_movemask_epi8(any));
    if (i < hex.size()) {
      const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hex.data() + hex.size() - 16));
      m |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(last, zeros))) >> (16 - (hex.size() - i));
    }
    return m != 0;
  }
#endif
  for (; i + 1 < hex.size(); i += 2) {
    if (hex[i] == '0' && hex[i + 1] == '0') return true;
  }
  return false;
}

}  // namespace field_detail

inline FieldSplice splice_string_field(std::string_view text, std::size_t at, const FieldValue& value) {
  const std::size_t n = hex_to_byte(field_detail::cut(text, at, 2));
  FieldSplice s;
  s.field = field_detail::has_zero_pair(text, at + 2, 2 * n) ? value.field_with_zero : value.field;
  s.end = at + 2 + 2 * n;
  s.rest = std::min(s.end, text.size());
  return s;
}

}  // namespace torv
