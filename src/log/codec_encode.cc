// UTF-16 code units to UTF-8, each unit on its own (see codec.h).
#include "log/codec.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(TORV_CODEC_SHUFFLES)
#include <tmmintrin.h>
#endif

namespace torv {

#if defined(__SSE2__)
namespace {

// Where each of eight units, each one or three bytes long, begins, and
// where they end, by which of them are ASCII (bit k for unit k).
struct UnitPlaces {
  std::uint8_t at[8];
  std::uint8_t end;
};
struct UnitPlaceTable {
  UnitPlaces by_ascii[256]{};
  constexpr UnitPlaceTable() {
    for (unsigned m = 0; m < 256; ++m) {
      unsigned at = 0;
      for (unsigned k = 0; k < 8; ++k) {
        by_ascii[m].at[k] = static_cast<std::uint8_t>(at);
        at += ((m >> k) & 1) != 0 ? 1 : 3;
      }
      by_ascii[m].end = static_cast<std::uint8_t>(at);
    }
  }
};
constexpr UnitPlaceTable kUnitPlaces;

// Eight units, each ASCII or three bytes long (surrogates too), encoded at
// once: a unit's bytes are formed in a 32-bit lane and stored four at a
// time where a table says it begins, with no branch per unit (page text
// mixes the two in short runs, which a branch per unit mispredicts) and no
// store waiting for the one before. False, with nothing written, where one
// of them takes two bytes.
inline bool encode8(const char16_t* t, char*& out) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
  const __m128i zero = _mm_setzero_si128();
  const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
  const __m128i below_three = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
  if (_mm_movemask_epi8(_mm_andnot_si128(ascii, below_three)) != 0) return false;
  const unsigned one = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ascii, ascii))) & 0xFFu;
  char* p = out;
  if (one == 0xFFu) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
    out = p + 8;
    return true;
  }
  const __m128i six = _mm_set1_epi16(0x3F), cont = _mm_set1_epi16(0x80);
  const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 12), _mm_set1_epi16(0xE0));
  const __m128i mid = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), six), cont);
  const __m128i last = _mm_or_si128(_mm_and_si128(v, six), cont);
  // An ASCII unit's lane holds the unit itself in its first byte.
  const __m128i first_two =
      _mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, _mm_or_si128(lead, _mm_slli_epi16(mid, 8))));
  alignas(16) std::uint32_t lanes[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_unpacklo_epi16(first_two, last));
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), _mm_unpackhi_epi16(first_two, last));
  const UnitPlaces& places = kUnitPlaces.by_ascii[one];
  for (unsigned k = 0; k < 8; ++k) std::memcpy(p + places.at[k], &lanes[k], 4);
  out = p + places.end;
  return true;
}

}  // namespace
#endif

#if defined(TORV_CODEC_SHUFFLES)
namespace {

// For eight 32-bit lanes in two vectors, by which of their units are ASCII
// (bit k for unit k): for each vector the byte shuffle that keeps byte 0
// of an ASCII unit's lane and bytes 0, 3, 2 of any other (its lead, middle
// and last byte), packed together; how many bytes the first leaves, and
// the two.
struct LaneShuffles {
  alignas(16) std::uint8_t keep[256][2][16]{};
  std::uint8_t length[256][2]{};
  constexpr LaneShuffles() {
    for (unsigned m = 0; m < 256; ++m) {
      unsigned total = 0;
      for (unsigned h = 0; h < 2; ++h) {
        unsigned at = 0;
        for (unsigned k = 0; k < 4; ++k) {
          keep[m][h][at++] = static_cast<std::uint8_t>(4 * k);
          if (((m >> (4 * h + k)) & 1) != 0) continue;
          keep[m][h][at++] = static_cast<std::uint8_t>(4 * k + 3);
          keep[m][h][at++] = static_cast<std::uint8_t>(4 * k + 2);
        }
        total += at;
        length[m][h] = static_cast<std::uint8_t>(total);
        while (at < 16) keep[m][h][at++] = 0x80;  // a zero byte, overwritten or past the end
      }
    }
  }
};
constexpr LaneShuffles kLaneShuffles;

// The units of t before the last nine at most, eight at a time, each group's
// bytes packed by a byte shuffle and stored in two moves; returns the units
// done. Sixteen bytes are stored for four lanes of at most twelve: with at
// least one unit behind the group the room covers them.
[[gnu::target("ssse3")]] std::size_t encode_shuffled(const char16_t* t, std::size_t n, char*& out) {
  char* p = out;
  std::size_t i = 0;
  const __m128i zero = _mm_setzero_si128();
  for (; i + 9 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
    const __m128i below_three = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
    // Bit k: unit k is ASCII; bit 8 + k: it takes two bytes.
    const auto kinds =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ascii, _mm_andnot_si128(ascii, below_three))));
    if (kinds > 0xFFu) {
      for (std::size_t k = 0; k < 8; ++k) p = utf8_put(t[i + k], p);
      continue;
    }
    if (kinds == 0xFFu) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
      p += 8;
      continue;
    }
    // Byte 0 of a lane: the unit itself where it is ASCII (below any lead),
    // else its lead, the smaller of the two. Bytes 2 and 3: the last and
    // middle byte.
    const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 12), _mm_set1_epi16(0xE0));
    const __m128i first = _mm_sub_epi16(v, _mm_subs_epu16(v, lead));
    const __m128i tail = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_and_si128(_mm_slli_epi16(v, 2), _mm_set1_epi16(0x3F00))),
        _mm_set1_epi16(static_cast<short>(0x8080)));
    const std::uint8_t(&keep)[2][16] = kLaneShuffles.keep[kinds];
    const __m128i bytes0 =
        _mm_shuffle_epi8(_mm_unpacklo_epi16(first, tail), _mm_load_si128(reinterpret_cast<const __m128i*>(keep[0])));
    const __m128i bytes1 =
        _mm_shuffle_epi8(_mm_unpackhi_epi16(first, tail), _mm_load_si128(reinterpret_cast<const __m128i*>(keep[1])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + kLaneShuffles.length[kinds][0]), bytes1);
    p += kLaneShuffles.length[kinds][1];
  }
  out = p;
  return i;
}

bool has_shuffles() {
  static const bool has = __builtin_cpu_supports("ssse3") != 0;
  return has;
}

}  // namespace
#endif

namespace codec_detail {

char* utf8_encode_to_without_shuffles(std::u16string_view text, char* p, std::size_t i) {
  // Writing four bytes for a unit of one or three stays within the room:
  // the last unit begins at most 3 * (n - 1) bytes in.
  const std::size_t n = text.size();
  const char16_t* t = text.data();
#if defined(__SSE2__)
  while (i + 8 <= n) {
    if (encode8(t + i, p)) {
      i += 8;
      continue;
    }
    for (const std::size_t end = i + 8; i < end; ++i) p = utf8_put(t[i], p);
  }
#endif
  for (; i < n; ++i) p = utf8_put(t[i], p);
  return p;
}

}  // namespace codec_detail

char* utf8_encode_to(std::u16string_view text, char* p) {
  std::size_t done = 0;
#if defined(TORV_CODEC_SHUFFLES)
  if (has_shuffles()) done = encode_shuffled(text.data(), text.size(), p);
#endif
  return codec_detail::utf8_encode_to_without_shuffles(text, p, done);
}

void utf8_encode_append(std::u16string_view text, std::string& out) {
  const std::size_t old = out.size();
  out.resize(old + utf8_encode_room(text.size()));
  out.resize(static_cast<std::size_t>(utf8_encode_to(text, out.data() + old) - out.data()));
}

std::string utf8_encode(std::u16string_view text) {
  std::string out;
  utf8_encode_append(text, out);
  return out;
}

}  // namespace torv
