// UTF-8 inside packets, UTF-16 code units in the program's own texts. The
// decoder's handling of broken sequences is part of what the views show and
// what the filter compares, so it is kept exactly, not "fixed".
#pragma once

#include <string>
#include <string_view>

namespace torv {

std::u16string utf8_decode(std::string_view bytes);
// True when utf8_decode reads every sequence of bytes as a character of its
// own that utf8_encode writes back as the same bytes: then a text is found in
// the decoded text exactly where its encoding is found in the bytes.
bool utf8_reads_back(std::string_view bytes);
void utf8_decode_append(std::string_view bytes, std::u16string& out);
// utf8_decode into units, which has room for bytes.size() of them; returns
// the number written.
std::size_t utf8_decode_to(std::string_view bytes, char16_t* units);
// One sequence of 1 to 3 bytes; any other length gives '?'.
char16_t utf8_decode_char(std::string_view sequence);
// Each code unit on its own, surrogates included (three bytes each).
std::string utf8_encode(std::u16string_view text);
void utf8_encode_append(std::u16string_view text, std::string& out);
// utf8_encode to out, which has room for utf8_encode_room(text.size())
// bytes (a little more than the encoding may take); returns the end of the
// bytes written.
char* utf8_encode_to(std::u16string_view text, char* out);
inline std::size_t utf8_encode_room(std::size_t units) { return units * 3 + 2; }
// Byte shuffles (SSSE3) pack the encoded bytes where the processor has them,
// checked when the program runs; x86 with GNU-style target attributes only.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define TORV_CODEC_SHUFFLES 1
#endif
namespace codec_detail {
// utf8_encode_to from unit i on (the bytes of units before it already
// written, ending at out) without the byte shuffles: the tests hold both
// ways to the same bytes.
char* utf8_encode_to_without_shuffles(std::u16string_view text, char* out, std::size_t i = 0);
}  // namespace codec_detail
// Number of bytes utf8_encode writes for one code unit.
inline std::size_t utf8_length(char16_t u) { return u < 0x80 ? 1 : (u < 0x800 ? 2 : 3); }
// Writes the utf8_length(u) bytes of one code unit at out.
inline char* utf8_put(char16_t u, char* out) {
  if (u < 0x80) {
    *out++ = static_cast<char>(u);
  } else if (u < 0x800) {
    *out++ = static_cast<char>(0xC0 | ((u >> 6) & 0x1F));
    *out++ = static_cast<char>(0x80 | (u & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (u >> 12));
    *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

// Strict UTF-8 to UTF-16 for file names and command-line text: invalid bytes
// become U+FFFD, four-byte sequences become surrogate pairs.
std::u16string text_from_utf8(std::string_view bytes);
// The inverse for well-formed UTF-16; lone surrogates go out as three bytes.
std::string text_to_utf8(std::u16string_view text);

}  // namespace torv
