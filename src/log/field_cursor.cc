#include "log/field_cursor.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "log/codec.h"
#include "log/hex.h"

namespace torv {

constexpr cursor_detail::PairTable cursor_detail::kPairTable;

namespace {

std::string_view field_at(const std::string& pa, std::int32_t po, std::size_t width) {
  if (po < 1) return {};
  auto start = static_cast<std::size_t>(po - 1);
  if (start >= pa.size()) return {};
  return std::string_view(pa).substr(start, width);
}

// The bytes of want pairs at hex, all inside the packet, up to the first
// zero byte. A string is short: the zero byte is looked for in the same
// step as the digits, not by a further search.
std::size_t text_bytes(const char* hex, std::size_t want, char* bytes) {
  std::size_t count = 0;
#if defined(__SSE2__)
  for (; count + 8 <= want; count += 8) {
    unsigned bad;
    const __m128i eight = hex_detail::pairs8(hex + 2 * count, bad);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + count), eight);
    const unsigned zero = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(eight, _mm_setzero_si128()))) & 0xFFu;
    if ((bad | zero) == 0) continue;
    const unsigned first_bad = bad ? static_cast<unsigned>(std::countr_zero(bad)) / 2 : 8;
    const unsigned first_zero = zero ? static_cast<unsigned>(std::countr_zero(zero)) : 8;
    if (first_zero < first_bad) return count + first_zero;
    count += first_bad;  // a pair that is not two digits: read below
    break;
  }
#endif
  for (; count < want; ++count) {
    const int a = hex_detail::digit(hex[2 * count]), b = hex_detail::digit(hex[2 * count + 1]);
    if ((a | b) < 0) break;
    const int byte = (a << 4) | b;
    if (byte == 0) return count;
    bytes[count] = static_cast<char>(byte);
  }
  // From a pair that is not two digits on, each as hex_to_byte reads it.
  for (; count < want; ++count) {
    const auto b = hex_to_byte(std::string_view(hex + 2 * count, 2));
    if (b == 0) break;
    bytes[count] = static_cast<char>(b);
  }
  return count;
}

// The bytes of a string of n bytes whose first is at position at, up to its
// first zero byte.
std::size_t str_bytes(const std::string& pa, std::int32_t at, std::int32_t n, char* bytes) {
  if (at >= 1 && static_cast<std::size_t>(at - 1) + 2 * static_cast<std::size_t>(n) <= pa.size()) {
    // The whole field is there: no bounds per byte.
    return text_bytes(pa.data() + (at - 1), static_cast<std::size_t>(n), bytes);
  }
  std::size_t count = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    auto b = hex_to_byte(field_at(pa, at + 2 * i, 2));
    if (b == 0) break;
    bytes[count++] = static_cast<char>(b);
  }
  return count;
}

using cursor_detail::kNotPair;
using cursor_detail::pair_at;

// One of the rarer forms utf8_decode_to reads as a character, taken where it
// stands at pair i: EF with two bytes of 80..BF (full-width signs), C2..DF
// with one byte of 80 or more (of at most BF behind DF).
inline bool take_other(const char* hex, std::size_t want, std::size_t& i, char16_t*& w) {
  const unsigned l = pair_at(hex + 2 * i);
  if (l == 0xEF && i + 3 <= want) {
    const unsigned d = pair_at(hex + 2 * i + 2), e = pair_at(hex + 2 * i + 4);
    if ((d & e & 0x80u) == 0 || ((d | e) & 0x40u) != 0) return false;
    *w++ = static_cast<char16_t>(((l & 0x0Fu) << 12) | ((d & 0x3Fu) << 6) | (e & 0x3Fu));
    i += 3;
    return true;
  }
  if (l - 0xC2u <= 0x1Du && i + 2 <= want) {
    const unsigned d = pair_at(hex + 2 * i + 2);
    if ((d & 0x80u) == 0 || (l == 0xDF && (d & 0x40u) != 0)) return false;
    *w++ = static_cast<char16_t>(((l & 0x1Fu) << 6) | (d & 0x3Fu));
    i += 2;
    return true;
  }
  return false;
}

// The string of want pairs at hex, all inside the packet, turned into units
// at w while it holds only ASCII other than zero, the three-byte forms of
// E1..EE (kana and most kanji) and the forms take_other takes, which
// utf8_decode_to reads the same way;
// returns the pairs taken, which end where a sequence ends. The rest, if
// any, is left to str_bytes and utf8_decode_to.
std::size_t decode_plain(const char* hex, std::size_t want, char16_t*& w) {
  std::size_t i = 0;
  while (i < want) {
    const unsigned a = pair_at(hex + 2 * i);
    if (a - 1 < 0x7F) {  // ASCII but zero
#if defined(__SSE2__)
      while (i + 8 <= want) {
        unsigned bad;
        const __m128i eight = hex_detail::pairs8(hex + 2 * i, bad);
        const unsigned zero =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(eight, _mm_setzero_si128()))) & 0xFFu;
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(eight)) & 0xFFu;
        if ((bad | zero | high) != 0) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(eight, _mm_setzero_si128()));
        w += 8;
        i += 8;
      }
#endif
      unsigned b;
      while (i < want && (b = pair_at(hex + 2 * i)) - 1 < 0x7F) {
        *w++ = static_cast<char16_t>(b);
        ++i;
      }
      continue;
    }
    const std::size_t from = i;
    // Two at a time while both are; where one is not, the run ends there.
    // One at a time only where fewer than two are left.
    bool run_ended = false;
    while (i + 6 <= want) {
      const char* at = hex + 2 * i;
      const unsigned l = pair_at(at), d = pair_at(at + 2), e = pair_at(at + 4);
      const unsigned l2 = pair_at(at + 6), d2 = pair_at(at + 8), e2 = pair_at(at + 10);
      // E1..EE, then two bytes of 80 or more
      if (l - 0xE1u > 0x0Du || (d & e & 0x80u) == 0) {
        run_ended = true;
        break;
      }
      w[0] = static_cast<char16_t>(((l & 0x0Fu) << 12) | ((d & 0x3Fu) << 6) | (e & 0x3Fu));
      if (l2 - 0xE1u > 0x0Du || (d2 & e2 & 0x80u) == 0) {
        w += 1;
        i += 3;
        run_ended = true;
        break;
      }
      w[1] = static_cast<char16_t>(((l2 & 0x0Fu) << 12) | ((d2 & 0x3Fu) << 6) | (e2 & 0x3Fu));
      w += 2;
      i += 6;
    }
    while (!run_ended && i + 3 <= want) {
      const unsigned l = pair_at(hex + 2 * i), d = pair_at(hex + 2 * i + 2), e = pair_at(hex + 2 * i + 4);
      if (l - 0xE1u > 0x0Du || (d & e & 0x80u) == 0) break;
      *w++ = static_cast<char16_t>(((l & 0x0Fu) << 12) | ((d & 0x3Fu) << 6) | (e & 0x3Fu));
      i += 3;
    }
    if (i < want && take_other(hex, want, i, w)) continue;
    if (i == from) break;
  }
  return i;
}

}  // namespace

std::size_t FieldCursor::peek_str_bytes(char* bytes) const {
  return str_bytes(pa, po + 2, hex_to_byte(field_at(pa, po, 2)), bytes);
}

bool FieldCursor::skip_str_empty() {
  const std::int32_t n = hex_to_byte(field_at(pa, po, 2));
  // Any byte before the first zero byte decodes to at least one unit.
  const bool empty = n == 0 || hex_to_byte(field_at(pa, po + 2, 2)) == 0;
  po += 2 + 2 * n;
  return empty;
}

std::size_t FieldCursor::read_str(char16_t* units) {
  char16_t* w = units;
  std::int32_t at, n, done = 0;
  const auto start = static_cast<std::size_t>(po - 1);
  const unsigned length = po >= 1 && start + 2 <= pa.size() ? pair_at(pa.data() + start) : kNotPair;
  if (length < kNotPair && start + 2 + 2 * std::size_t{length} <= pa.size()) {
    // The common case, the whole field there: its length read by one look-up.
    n = static_cast<std::int32_t>(length);
    at = po + 2;
    po = at + 2 * n;
    done = static_cast<std::int32_t>(decode_plain(pa.data() + start + 2, length, w));
    if (done == n) return static_cast<std::size_t>(w - units);
  } else {
    n = get_byte();
    at = po;
    po += 2 * n;
  }
  char bytes[255];
  const std::size_t count = str_bytes(pa, at + 2 * done, n - done, bytes);
  w += utf8_decode_to(std::string_view(bytes, count), w);  // never more units than bytes
  return static_cast<std::size_t>(w - units);
}

void FieldCursor::append_str(std::u16string& out) {
  char16_t units[kMaxStrUnits];
  out.append(units, read_str(units));
}

std::u16string FieldCursor::get_str() {
  std::u16string s;
  append_str(s);
  return s;
}

}  // namespace torv
