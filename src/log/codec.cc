#include "log/codec.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torv {

char16_t utf8_decode_char(std::string_view s) {
  auto b = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i])); };
  switch (s.size()) {
    case 1: return static_cast<char16_t>(b(0));
    case 2: return static_cast<char16_t>((b(0) & 0x1F) * 64 + (b(1) & 0x3F));
    case 3: return static_cast<char16_t>((b(0) & 0x0F) * 4096 + (b(1) & 0x3F) * 64 + (b(2) & 0x3F));
    default: return u'?';
  }
}

namespace {

using Byte = unsigned char;

// One sequence by the full rules, lead at s[pos] not ASCII; false when the
// text ends there (a sequence cut short).
inline bool decode_other(const Byte* s, std::size_t n, std::size_t& pos, char16_t*& w) {
  const unsigned lead = s[pos++];
  if (lead < 0xC0) {  // stray continuation byte: a space, and the next byte is skipped
    ++pos;
    *w++ = u' ';
    return true;
  }
  if (lead >= 0xC2 && lead <= 0xEF) {
    const std::size_t further = lead <= 0xDF ? 1 : 2;
    if (pos + further > n) {
      *w++ = u'?';
      return false;
    }
    const unsigned d = s[pos];
    bool ok;
    if (further == 1) {
      ok = lead == 0xDF ? (d >= 0x80 && d <= 0xBF) : d >= 0x80;
    } else {
      const unsigned e = s[pos + 1];
      if (lead == 0xE0) ok = d >= 0xA0 && e >= 0x80;
      else if (lead == 0xEF) ok = d >= 0x80 && d <= 0xBF && e >= 0x80 && e <= 0xBF;
      else ok = d >= 0x80 && e >= 0x80;
    }
    *w++ = ok ? utf8_decode_char(std::string_view(reinterpret_cast<const char*>(s) + pos - 1, 1 + further)) : u'?';
    pos += further;
    return true;
  }
  if (lead >= 0xF0 && lead <= 0xF7) pos += 3;
  else if (lead >= 0xF8 && lead <= 0xFB) pos += 4;
  else if (lead == 0xFC || lead == 0xFD) pos += 5;
  *w++ = u'?';  // C0, C1, FE, FF and the long forms
  return true;
}

}  // namespace

std::size_t utf8_decode_to(std::string_view bytes, char16_t* units) {
  const Byte* s = reinterpret_cast<const Byte*>(bytes.data());
  const std::size_t n = bytes.size();
  char16_t* w = units;
  std::size_t pos = 0;
  while (pos < n) {
    if (s[pos] < 0x80) {
#if defined(__SSE2__)
      // Sixteen units are written whatever the run's length: no more units
      // than bytes are ever written, so they fit where the caller has room.
      while (pos + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 8), _mm_unpackhi_epi8(v, zero));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
        const std::size_t ascii = high == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(high));
        pos += ascii;
        w += ascii;
        if (ascii < 16) break;
      }
#endif
      while (pos < n && s[pos] < 0x80) *w++ = s[pos++];
      continue;
    }
    const std::size_t from = pos;
    while (pos + 3 <= n) {  // kana and kanji; read once, as a unit written may alias them
      const unsigned a = s[pos], d = s[pos + 1], e = s[pos + 2];
      if (a - 0xE1u > 0x0Du || !(d & e & 0x80)) break;  // E1..EE and two bytes of 80 or more
      *w++ = static_cast<char16_t>(((a & 0x0Fu) << 12) | ((d & 0x3Fu) << 6) | (e & 0x3Fu));
      pos += 3;
    }
    if (pos != from) continue;
    if (!decode_other(s, n, pos, w)) break;
  }
  return static_cast<std::size_t>(w - units);
}

void utf8_decode_append(std::string_view bytes, std::u16string& out) {
  // A field's text is short: decoded on the stack, it is appended without
  // first filling room in out that would only be overwritten.
  constexpr std::size_t kShort = 256;
  if (bytes.size() <= kShort) {
    char16_t units[kShort];
    out.append(units, utf8_decode_to(bytes, units));
    return;
  }
  const std::size_t old = out.size();
  out.resize(old + bytes.size());  // never more code units than bytes
  out.resize(old + utf8_decode_to(bytes, out.data() + old));
}

bool utf8_reads_back(std::string_view bytes) {
  const std::size_t n = bytes.size();
  auto at = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
  auto tail = [&](std::size_t i) { return i < n && (at(i) & 0xC0) == 0x80; };
  std::size_t pos = 0;
  while (pos < n) {
#if defined(__SSE2__)
    // Sixteen bytes at a time where they are ASCII and three-byte characters
    // led by E1-EF (Japanese text mixes the two); E0, two-byte characters and
    // anything else one at a time below.
    {
      char pad[16] = {};  // past the end: zeros, read as ASCII and cut off
      const char* p = bytes.data() + pos;
      const std::size_t left = n - pos;
      if (left < 16) {
        // Copied in two overlapping pieces, without a call: most texts are short.
        if (left >= 8) {
          std::memcpy(pad, p, 8);
          std::memcpy(pad + left - 8, p + left - 8, 8);
        } else if (left >= 4) {
          std::memcpy(pad, p, 4);
          std::memcpy(pad + left - 4, p + left - 4, 4);
        } else {
          for (std::size_t i = 0; i < left; ++i) pad[i] = p[i];
        }
        p = pad;
      }
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
      std::size_t step = 16;
      if (high != 0) {
        const __m128i top2 = _mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xC0)));
        const __m128i top4 = _mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xF0)));
        const auto cont =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(top2, _mm_set1_epi8(static_cast<char>(0x80)))));
        const auto e0 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0)))));
        const auto lead =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(top4, _mm_set1_epi8(static_cast<char>(0xE0))))) & ~e0;
        // Bytes that break the pattern: a tail where none is due or none where
        // one is due, and bytes of any other kind.
        const unsigned due = ((lead << 1) | (lead << 2)) & 0xFFFFu;
        const unsigned bad = (cont ^ due) | (high & ~(cont | lead));
        step = static_cast<std::size_t>(std::countr_zero(bad | 0x10000u));
        // A character begun in the last two bytes before that is not whole.
        if (step >= 1 && ((lead >> (step - 1)) & 1u)) step -= 1;
        else if (step >= 2 && ((lead >> (step - 2)) & 1u)) step -= 2;
      }
      if (step >= left) return true;
      if (step != 0) {
        pos += step;
        continue;
      }
    }
#endif
    const unsigned lead = at(pos);
    if (lead < 0x80) {
      ++pos;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      if (!tail(pos + 1)) return false;
      pos += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      // E0 below A0 would write back shorter
      if (!tail(pos + 1) || !tail(pos + 2) || (lead == 0xE0 && at(pos + 1) < 0xA0)) return false;
      pos += 3;
    } else {
      return false;
    }
  }
  return true;
}

std::u16string utf8_decode(std::string_view bytes) {
  std::u16string out;
  utf8_decode_append(bytes, out);
  return out;
}

std::u16string text_from_utf8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto b = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(s[k])); };
  auto cont = [&](std::size_t k) { return k < n && (b(k) & 0xC0) == 0x80; };
  while (i < n) {
    unsigned c = b(i);
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++i;
    } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
      out.push_back(static_cast<char16_t>(((c & 0x1F) << 6) | (b(i + 1) & 0x3F)));
      i += 2;
    } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
      unsigned v = ((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
      if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF)) {
        out.push_back(u'\uFFFD');
        ++i;
      } else {
        out.push_back(static_cast<char16_t>(v));
        i += 3;
      }
    } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      unsigned v = ((c & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) |
                   (b(i + 3) & 0x3F);
      if (v < 0x10000 || v > 0x10FFFF) {
        out.push_back(u'\uFFFD');
        ++i;
      } else {
        v -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        i += 4;
      }
    } else {
      out.push_back(u'\uFFFD');
      ++i;
    }
  }
  return out;
}

std::string text_to_utf8(std::u16string_view t) {
  std::string out;
  out.reserve(t.size() * 3);
  for (std::size_t i = 0; i < t.size(); ++i) {
    char16_t u = t[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
      unsigned v = 0x10000 + ((u - 0xD800u) << 10) + (t[i + 1] - 0xDC00u);
      out.push_back(static_cast<char>(0xF0 | (v >> 18)));
      out.push_back(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
      ++i;
    } else {
      out += utf8_encode(std::u16string_view(&t[i], 1));
    }
  }
  return out;
}

}  // namespace torv
