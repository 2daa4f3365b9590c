#include "log/hex.h"

#include <array>

namespace torv {
namespace {

constexpr std::array<signed char, 256> make_digit_table() {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<signed char>(i);
  for (int i = 0; i < 6; ++i) {
    t['A' + i] = static_cast<signed char>(10 + i);
    t['a' + i] = static_cast<signed char>(10 + i);
  }
  return t;
}
constexpr auto kDigit = make_digit_table();
constexpr char kUpper[] = "0123456789ABCDEF";

// Reads at most max_digits leading hex digits.
std::uint32_t leading_value(std::string_view text, std::size_t max_digits) {
  std::uint32_t v = 0;
  std::size_t n = text.size() < max_digits ? text.size() : max_digits;
  for (std::size_t i = 0; i < n; ++i) {
    int d = kDigit[static_cast<unsigned char>(text[i])];
    if (d < 0) break;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

}  // namespace

int hex_digit(char c) { return kDigit[static_cast<unsigned char>(c)]; }

std::uint8_t hex_to_byte(std::string_view text) {
  return static_cast<std::uint8_t>(leading_value(text, 2));
}

std::int16_t hex_to_integer(std::string_view text) {
  if (text.size() >= 4) {  // the usual case: four digits
    int a = kDigit[static_cast<unsigned char>(text[0])], b = kDigit[static_cast<unsigned char>(text[1])];
    int c = kDigit[static_cast<unsigned char>(text[2])], d = kDigit[static_cast<unsigned char>(text[3])];
    if ((a | b | c | d) >= 0) return static_cast<std::int16_t>(static_cast<std::uint16_t>((a << 12) | (b << 8) | (c << 4) | d));
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(leading_value(text, 4)));
}

std::int32_t hex_to_long(std::string_view text) {
  std::uint32_t v = 0;
  for (std::size_t piece = 0; piece < 4; ++piece) {
    std::size_t at = piece * 2;
    std::uint32_t b = at < text.size() ? leading_value(text.substr(at, 2), 2) : 0;
    v = (v << 8) | b;
  }
  return static_cast<std::int32_t>(v);
}

void append_byte_hex(std::string& out, std::uint8_t value) {
  out.push_back(kUpper[value >> 4]);
  out.push_back(kUpper[value & 15]);
}

void append_integer_hex(std::string& out, std::int16_t value) {
  auto u = static_cast<std::uint16_t>(value);
  append_byte_hex(out, static_cast<std::uint8_t>(u >> 8));
  append_byte_hex(out, static_cast<std::uint8_t>(u & 0xFF));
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
