#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace torv {

// Room number_text_to may write.
constexpr std::size_t kNumberTextRoom = 1 + 20;

// A space in front of 0 and positive numbers, "-" in front of negative ones,
// written at out; returns the units written.
inline std::size_t number_text_to(char16_t* out, std::int64_t n) {
  char16_t digits[20];
  std::size_t count = 0;
  std::uint64_t v = n < 0 ? 0u - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  do {
    digits[count++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  out[0] = n < 0 ? u'-' : u' ';
  for (std::size_t i = 0; i < count; ++i) out[1 + i] = digits[count - 1 - i];
  return 1 + count;
}

inline void append_number_text(std::u16string& out, std::int64_t n) {
  char16_t text[kNumberTextRoom];
  out.append(text, number_text_to(text, n));
}

inline std::u16string number_text(std::int64_t n) {
  std::u16string s;
  append_number_text(s, n);
  return s;
}

constexpr std::u16string_view kLineEnd = u"\r\n";

}  // namespace torv
