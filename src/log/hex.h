// Conversions between hexadecimal text and integers, shared by the field
// cursor, the log stream and field rewriting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace torv {

// Value of a hex digit of either case, or -1 for any other byte.
int hex_digit(char c);

// Digits are read from the left up to the first non-digit; no digits read
// as 0. The value is taken as a two's-complement pattern of the result width.
std::uint8_t hex_to_byte(std::string_view text);
std::int16_t hex_to_integer(std::string_view text);
// Built from the four 2-digit pieces; a missing piece reads as 0, so a
// short text keeps each whole pair in its place.
std::int32_t hex_to_long(std::string_view text);

// Upper-case, zero-padded, two's complement.
std::string byte_to_hex(std::uint8_t value);
std::string integer_to_hex(std::int16_t value);
std::string long_to_hex(std::int32_t value);

void append_byte_hex(std::string& out, std::uint8_t value);
void append_integer_hex(std::string& out, std::int16_t value);

}  // namespace torv
