/*
 * Converts hex text to integers and bytes and back, for the cases the header does not handle
 * inline. Reading is lenient for single values, where digits count up to the first bad one, but
 * the bulk reader stops at the first bad pair and reports how far it got. Both bulk routines take
 * blocks with SSE2 where built for it, then finish byte by byte from the same index; the caller
 * provides the room at out.
 */
#include "log/hex.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torv {

std::uint32_t hex_detail::leading_value(std::string_view text, std::size_t max_digits) {
  std::uint32_t v = 0;
  std::size_t n = text.size() < max_digits ? text.size() : max_digits;
  for (std::size_t i = 0; i < n; ++i) {
    int d = digit(text[i]);
    if (d < 0) break;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// A short last piece is read as a low digit: "12345" gives 12, 34, 05, 00, so 0x12340500.
std::int32_t hex_to_long_by_pairs(std::string_view text) {
  std::uint32_t v = 0;
  for (std::size_t piece = 0; piece < 4; ++piece) {
    std::size_t at = piece * 2;
    // The test matters because substr throws when it starts past the end.
    std::uint32_t b = at < text.size() ? hex_to_byte(text.substr(at, 2)) : 0;
    v = (v << 8) | b;
  }
  return static_cast<std::int32_t>(v);
}

std::size_t hex_pairs_to_bytes(const char* hex, std::size_t pairs, char* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= pairs; i += 8) {
    unsigned bad;
    const __m128i eight = hex_detail::pairs8(hex + 2 * i, bad);
    // The block is not stored; the loop below rereads it to keep the good pairs before the bad
    // one.
    if (bad != 0) break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), eight);
  }
#endif
  for (; i < pairs; ++i) {
    const int a = hex_detail::digit(hex[2 * i]), b = hex_detail::digit(hex[2 * i + 1]);
    // A non-digit is -1, which makes the OR negative.
    if ((a | b) < 0) break;
    out[i] = static_cast<char>((a << 4) | b);
  }
  return i;
}

char* put_bytes_hex(std::string_view bytes, char* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: each nibble to its digit by adding '0', and 7
  // more where it is above 9.
  const __m128i low4 = _mm_set1_epi8(0x0F), nine = _mm_set1_epi8(9);
  auto digits = [&](__m128i nibbles) {
    return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), _mm_and_si128(_mm_cmpgt_epi8(nibbles, nine), _mm_set1_epi8(7)));
  };
  for (; i + 16 <= bytes.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    // The shift works on 16-bit lanes, so the mask drops bits that came from the neighbouring
    // byte.
    const __m128i high = digits(_mm_and_si128(_mm_srli_epi16(v, 4), low4));
    const __m128i low = digits(_mm_and_si128(v, low4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(high, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(high, low));
    out += 32;
  }
#endif
  for (char c : bytes.substr(i)) {
    // Without the unsigned cast, bytes from 0x80 up could index before the table.
    std::memcpy(out, &hex_detail::kPairs[2 * std::size_t{static_cast<unsigned char>(c)}], 2);
    out += 2;
  }
  return out;
}

std::string byte_to_hex(std::uint8_t value) {
  std::string s;
  append_byte_hex(s, value);
  return s;
}

std::string integer_to_hex(std::int16_t value) {
  std::string s;
  append_integer_hex(s, value);
  return s;
}

std::string long_to_hex(std::int32_t value) {
  auto u = static_cast<std::uint32_t>(value);
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    append_byte_hex(s, static_cast<std::uint8_t>((u >> shift) & 0xFF));
  }
  return s;
}

}  // namespace torv
