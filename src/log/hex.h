// Conversions between hexadecimal text and integers, shared by the field
// cursor, the log stream and field rewriting. The per-digit paths run for
// every byte of a log, so they are inline and table-driven.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torv {
namespace hex_detail {

constexpr std::array<signed char, 256> make_digit_table() {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 10; ++i) t[static_cast<std::size_t>('0' + i)] = static_cast<signed char>(i);
  for (int i = 0; i < 6; ++i) {
    t[static_cast<std::size_t>('A' + i)] = static_cast<signed char>(10 + i);
    t[static_cast<std::size_t>('a' + i)] = static_cast<signed char>(10 + i);
  }
  return t;
}
inline constexpr auto kDigit = make_digit_table();

// Two upper-case digits for every byte value.
constexpr std::array<char, 512> make_pair_table() {
  constexpr char upper[] = "0123456789ABCDEF";
  std::array<char, 512> t{};
  for (std::size_t v = 0; v < 256; ++v) {
    t[2 * v] = upper[v >> 4];
    t[2 * v + 1] = upper[v & 15];
  }
  return t;
}
inline constexpr auto kPairs = make_pair_table();

inline int digit(char c) { return kDigit[static_cast<unsigned char>(c)]; }

// Reads at most max_digits leading hex digits.
std::uint32_t leading_value(std::string_view text, std::size_t max_digits);

}  // namespace hex_detail

#if defined(__SSE2__)
namespace hex_detail {
// Eight pairs of hex digits of either case at once: their bytes in the low
// half of the result, and in `bad` two bits for each pair that is not two
// digits (its byte is then meaningless).
inline __m128i pairs8(const char* hex, unsigned& bad) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hex));
  // Unsigned "below" by flipping the sign bit, as SSE2 compares signed.
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i l = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i is_d = _mm_cmplt_epi8(_mm_xor_si128(d, flip), _mm_set1_epi8(static_cast<char>(0x80 + 10)));
  const __m128i is_l = _mm_cmplt_epi8(_mm_xor_si128(l, flip), _mm_set1_epi8(static_cast<char>(0x80 + 6)));
  bad = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is_d, is_l))) & 0xFFFFu;
  const __m128i value = _mm_or_si128(_mm_and_si128(is_d, d), _mm_and_si128(is_l, _mm_add_epi8(l, _mm_set1_epi8(10))));
  // Each 16-bit lane holds the high digit in its low byte.
  const __m128i pairs =
      _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi16(0x00FF)), 4), _mm_srli_epi16(value, 8));
  return _mm_packus_epi16(pairs, pairs);
}
}  // namespace hex_detail
#endif

// Value of a hex digit of either case, or -1 for any other byte.
inline int hex_digit(char c) { return hex_detail::digit(c); }

// Digits are read from the left up to the first non-digit; no digits read
// as 0. The value is taken as a two's-complement pattern of the result width.
// Always inline: a call costs more than the two look-ups, and large callers
// (the save's loop) otherwise make it one.
[[gnu::always_inline]] inline std::uint8_t hex_to_byte(std::string_view text) {
  if (text.size() >= 2) {
    int a = hex_detail::digit(text[0]), b = hex_detail::digit(text[1]);
    if ((a | b) >= 0) return static_cast<std::uint8_t>((a << 4) | b);
  }
  return static_cast<std::uint8_t>(hex_detail::leading_value(text, 2));
}

inline std::int16_t hex_to_integer(std::string_view text) {
  if (text.size() >= 4) {
    int a = hex_detail::digit(text[0]), b = hex_detail::digit(text[1]);
    int c = hex_detail::digit(text[2]), d = hex_detail::digit(text[3]);
    if ((a | b | c | d) >= 0)
      return static_cast<std::int16_t>(static_cast<std::uint16_t>((a << 12) | (b << 8) | (c << 4) | d));
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(hex_detail::leading_value(text, 4)));
}

// Eight upper-case digits as two 16-bit values, all eight bytes at once (a
// packet's length and id, read for every packet of a line copied whole).
// False, with nothing read, where any byte is not 0-9 or A-F.
inline bool upper_hex_8(const char* p, std::uint16_t& first, std::uint16_t& second) {
#if defined(__SSE2__)
  // Unsigned with saturation: x - '0' is at most 9 for a digit, x - 'A' at
  // most 5 for A-F, and every other byte leaves both above.
  const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  const __m128i from0 = _mm_sub_epi8(x, _mm_set1_epi8('0')), fromA = _mm_sub_epi8(x, _mm_set1_epi8('A'));
  const __m128i over = _mm_min_epu8(_mm_subs_epu8(from0, _mm_set1_epi8(9)), _mm_subs_epu8(fromA, _mm_set1_epi8(5)));
  if ((_mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) & 0xFF) != 0xFF) return false;
  // A digit's value is from0; for A-F, fromA + 10, which is below from0 there
  // and saturates above it for digits.
  const __m128i v = _mm_min_epu8(from0, _mm_adds_epu8(fromA, _mm_set1_epi8(10)));
  // Each pair of digits (a 16-bit lane, the first digit low) to its byte.
  const __m128i pairs = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), 4), _mm_srli_epi16(v, 8));
  // The four bytes in text order; reversed, the first two are the high half.
  const auto t = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(pairs, pairs)));
  const std::uint32_t b = (t << 24) | ((t & 0xFF00u) << 8) | ((t >> 8) & 0xFF00u) | (t >> 24);  // one bswap
  first = static_cast<std::uint16_t>(b >> 16);
  second = static_cast<std::uint16_t>(b);
  return true;
#else
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  if constexpr (std::endian::native != std::endian::little) {
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    x = r;
  }
  constexpr std::uint64_t k1 = 0x0101010101010101u, high = 0x80 * k1;
  if (x & high) return false;
  // Bytes below 0x80 plus (0x80 - n) carry into their top bit exactly where
  // the byte is n or more, and never into the next byte.
  const std::uint64_t digit = (x + (0x80 - '0') * k1) & ~(x + (0x80 - '9' - 1) * k1);
  const std::uint64_t upper = (x + (0x80 - 'A') * k1) & ~(x + (0x80 - 'F' - 1) * k1);
  if (((digit | upper) & high) != high) return false;
  const std::uint64_t v = (x & 0x0F * k1) + ((upper & high) >> 7) * 9;
  // Byte pairs to byte values: the first digit of a pair is the high nibble.
  const std::uint64_t b = ((v & 0x00FF00FF00FF00FFu) << 4) | ((v >> 8) & 0x00FF00FF00FF00FFu);
  first = static_cast<std::uint16_t>(((b & 0xFF) << 8) | ((b >> 16) & 0xFF));
  second = static_cast<std::uint16_t>((((b >> 32) & 0xFF) << 8) | ((b >> 48) & 0xFF));
  return true;
#endif
}

// Built from the four 2-digit pieces; a missing piece reads as 0, so a
// short text keeps each whole pair in its place.
// Pair by pair: a pair that is not two digits reads as its leading digits.
std::int32_t hex_to_long_by_pairs(std::string_view text);
inline std::int32_t hex_to_long(std::string_view text) {
  if (text.size() >= 8) {  // the common case: eight digits
    // Most are upper-case, as the writer writes them: all eight at once.
    if (std::uint16_t high, low; upper_hex_8(text.data(), high, low)) {
      return static_cast<std::int32_t>((std::uint32_t{high} << 16) | low);
    }
    std::uint32_t v = 0;
    int bad = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      const int d = hex_detail::digit(text[i]);
      bad |= d;
      v = (v << 4) | static_cast<std::uint32_t>(d & 15);
    }
    if (bad >= 0) return static_cast<std::int32_t>(v);
  }
  return hex_to_long_by_pairs(text);
}

// Upper-case, zero-padded, two's complement.
std::string byte_to_hex(std::uint8_t value);
std::string integer_to_hex(std::int16_t value);
std::string long_to_hex(std::int32_t value);

inline void append_byte_hex(std::string& out, std::uint8_t value) {
  out.append(&hex_detail::kPairs[2 * std::size_t{value}], 2);
}

inline void append_integer_hex(std::string& out, std::int16_t value) {
  const std::size_t u = static_cast<std::uint16_t>(value);
  const char* hi = &hex_detail::kPairs[2 * (u >> 8)];
  const char* lo = &hex_detail::kPairs[2 * (u & 0xFF)];
  char four[4] = {hi[0], hi[1], lo[0], lo[1]};
  out.append(four, 4);
}

// Reads up to `pairs` pairs of hex digits at hex into bytes at out, as
// hex_to_byte would, and stops before the first pair that is not two digits;
// returns the pairs read. Sixteen digits at a time where the processor can.
std::size_t hex_pairs_to_bytes(const char* hex, std::size_t pairs, char* out);

// Every byte of bytes as two digits at out; returns the end of what it wrote.
char* put_bytes_hex(std::string_view bytes, char* out);

}  // namespace torv
