// Writing placeholder values over fields of a packet text. The packet's
// length prefix is not part of the text; the log writer recomputes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
};
FieldSplice splice_string_field(std::string_view text, std::size_t at, const FieldValue& value);
// The same for rewrite_string_field_utf8, the new field written into `field`
// (room for 512 characters).
FieldSplice splice_string_field_utf8(std::string_view text, std::size_t at, std::string_view utf8, char* field);

// Replaces the 8 hex characters at p, whatever they held.
std::string replace_long_field(std::string_view text, std::int32_t p, std::int32_t value,
                               std::int32_t& after_replace);

}  // namespace torv
