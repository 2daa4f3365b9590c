#pragma once

#include <cstdint>
#include <string>

namespace torv {

// A space in front of 0 and positive numbers, "-" in front of negative ones.
inline void append_number_text(std::u16string& out, std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  out.push_back(n < 0 ? u'-' : u' ');
  for (char c : digits) out.push_back(static_cast<char16_t>(c));
}

inline std::u16string number_text(std::int64_t n) {
  std::u16string s;
  append_number_text(s, n);
  return s;
}

constexpr std::u16string_view kLineEnd = u"\r\n";

}  // namespace torv
