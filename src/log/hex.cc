#include "log/hex.h"

#include <cstring>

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

std::int32_t hex_to_long(std::string_view text) {
  std::uint32_t v = 0;
  for (std::size_t piece = 0; piece < 4; ++piece) {
    std::size_t at = piece * 2;
    std::uint32_t b = at < text.size() ? hex_to_byte(text.substr(at, 2)) : 0;
    v = (v << 8) | b;
  }
  return static_cast<std::int32_t>(v);
}

char* put_bytes_hex(std::string_view bytes, char* out) {
  for (char c : bytes) {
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
