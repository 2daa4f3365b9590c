/*
 * Searches raw log bytes for spots where framing could meet the id 511, hex 01FF, without framing
 * a packet. A true only means that the bytes need framing; on false the caller skips them. The
 * plain loop defines the answer, and the vector ways test the same start positions in blocks, then
 * hand the tail to that loop, so a change to the pattern must be made in all three.
 */
#include "filter/own_id_scan.h"

#include <cstddef>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "log/hex.h"

namespace torv {
namespace own_id_scan_detail {
namespace {

// Setting bit 0x20 maps 'F' (0x46) to 'f' (0x66); no byte but these two gives 0x66.
bool is_f(char c) { return (c | 0x20) == 'f'; }

// "1FF" at p that framing could read as the id 511: behind a '0', at the
// start of a line's hex, or before a byte that is no digit (or none).
bool own_id_at(std::string_view b, std::size_t p) {
  const char before = p ? b[p - 1] : ' ';
  return before == '0' || before == ' ' || p + 3 >= b.size() || hex_digit(b[p + 3]) < 0;
}

// From p on: the vector ways leave the last bytes to it.
bool plain_from(std::string_view b, std::size_t p) {
  for (; p < b.size(); ++p) {
    const bool next_f = p + 1 < b.size() && is_f(b[p + 1]);
    // An id split over a line end, "01" then "FF", shows only as a hex field that begins with 'F'.
    if (b[p] == ' ' && next_f) return true;
    if (b[p] == '1' && next_f && p + 2 < b.size() && is_f(b[p + 2]) && own_id_at(b, p)) return true;
  }
  return false;
}

#if defined(__SSE2__)
// A block's masks: where "1FF" stands (ids), where a hex could begin with
// 'F' (cut).
bool block_may_hold(std::string_view b, std::size_t p, unsigned ids, unsigned cut) {
  if (cut != 0) return true;
  // Clears the lowest set bit each round: ids 0b10100 tests offsets 2 and 4. The check reads b
  // itself, so it sees neighbours outside the block.
  for (; ids != 0; ids &= ids - 1) {
    if (own_id_at(b, p + static_cast<std::size_t>(__builtin_ctz(ids)))) return true;
  }
  return false;
}
#endif

}  // namespace

bool plain(std::string_view b) { return plain_from(b, 0); }

#if defined(__SSE2__)
bool has_sse2() { return true; }
bool has_avx2() {
  // The processor is asked once, on the first call.
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}

bool sse2(std::string_view b) {
  const __m128i low = _mm_set1_epi8(0x20), one = _mm_set1_epi8('1'), f = _mm_set1_epi8('f');
  std::size_t p = 0;
  // 16 starts need 18 bytes, as f1 and f2 look one and two ahead. With 40 bytes, blocks begin at 0
  // and 16, and the plain loop takes over at 32.
  for (; p + 18 <= b.size(); p += 16) {
    const char* at = b.data() + p;
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i f1 = _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)), low), f);
    const __m128i f2 = _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2)), low), f);
    const __m128i ids = _mm_and_si128(_mm_cmpeq_epi8(x, one), _mm_and_si128(f1, f2));
    const __m128i cut = _mm_and_si128(_mm_cmpeq_epi8(x, low), f1);  // ' ' then 'F'
    if (_mm_movemask_epi8(_mm_or_si128(ids, cut)) == 0) continue;
    if (block_may_hold(b, p, static_cast<unsigned>(_mm_movemask_epi8(ids)),
                       static_cast<unsigned>(_mm_movemask_epi8(cut)))) {
      return true;
    }
  }
  return plain_from(b, p);
}

// Compiled for AVX2 whatever the rest of the build targets, so call it only after has_avx2()
// returned true.
[[gnu::target("avx2")]] bool avx2(std::string_view b) {
  const __m256i low = _mm256_set1_epi8(0x20), one = _mm256_set1_epi8('1'), f = _mm256_set1_epi8('f');
  std::size_t p = 0;
  for (; p + 34 <= b.size(); p += 32) {
    const char* at = b.data() + p;
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i f1 =
        _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), low), f);
    const __m256i f2 =
        _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2)), low), f);
    const __m256i ids = _mm256_and_si256(_mm256_cmpeq_epi8(x, one), _mm256_and_si256(f1, f2));
    const __m256i cut = _mm256_and_si256(_mm256_cmpeq_epi8(x, low), f1);
    const __m256i any = _mm256_or_si256(ids, cut);
    // testz gives 1 when no bit is set, so blocks without a candidate end here.
    if (_mm256_testz_si256(any, any)) continue;
    if (block_may_hold(b, p, static_cast<unsigned>(_mm256_movemask_epi8(ids)),
                       static_cast<unsigned>(_mm256_movemask_epi8(cut)))) {
      return true;
    }
  }
  return plain_from(b, p);
}
#else
bool has_sse2() { return false; }
bool has_avx2() { return false; }
bool sse2(std::string_view b) { return plain(b); }
bool avx2(std::string_view b) { return plain(b); }
#endif

}  // namespace own_id_scan_detail

bool may_hold_own_character(std::string_view bytes) {
  using namespace own_id_scan_detail;
  if (has_avx2()) return avx2(bytes);
  return has_sse2() ? sse2(bytes) : plain(bytes);
}

}  // namespace torv
