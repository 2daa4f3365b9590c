// The fields in front of a line's hex text, for every reader of lines.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torv {

// The first three spaces of a line, false where it has fewer.
inline bool three_spaces(std::string_view line, std::size_t (&space)[3]) {
  std::size_t found = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // The three fields are short: their spaces nearly always lie in the first
  // 32 bytes, taken in two loads.
  const __m128i blank = _mm_set1_epi8(' ');
  if (line.size() >= 32) {
    const auto* p = reinterpret_cast<const __m128i*>(line.data());
    std::uint32_t m = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p), blank))) |
                      static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + 1), blank)))
                          << 16;
    // Three spaces there, mostly: taken without a loop.
    const std::uint32_t m1 = m & (m - 1), m2 = m1 & (m1 - 1);
    if (m2 != 0) {
      space[0] = static_cast<std::size_t>(std::countr_zero(m));
      space[1] = static_cast<std::size_t>(std::countr_zero(m1));
      space[2] = static_cast<std::size_t>(std::countr_zero(m2));
      return true;
    }
    for (; m != 0; m &= m - 1) space[found++] = static_cast<std::size_t>(std::countr_zero(m));
    i = 32;
  }
  for (; i + 16 <= line.size() && found < 3; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
    auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
    for (; m != 0 && found < 3; m &= m - 1) space[found++] = i + static_cast<std::size_t>(std::countr_zero(m));
  }
#endif
  for (; i < line.size() && found < 3; ++i) {
    if (line[i] == ' ') space[found++] = i;
  }
  return found == 3;
}

namespace line_fields_detail {

template <class T>
T load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace line_fields_detail

// n bytes at a and b, n at most 32, compared in overlapping words: field 2
// is compared on every line, and a call to memcmp costs more than it.
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t n) {
  using line_fields_detail::load;
  if (n >= 8) {
    for (std::size_t k = 0; k + 8 < n; k += 8) {
      if (load<std::uint64_t>(a + k) != load<std::uint64_t>(b + k)) return false;
    }
    return load<std::uint64_t>(a + n - 8) == load<std::uint64_t>(b + n - 8);
  }
  if (n >= 4) {
    return load<std::uint32_t>(a) == load<std::uint32_t>(b) &&
           load<std::uint32_t>(a + n - 4) == load<std::uint32_t>(b + n - 4);
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (a[k] != b[k]) return false;
  }
  return true;
}

}  // namespace torv
