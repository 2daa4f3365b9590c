// The cursor that walks through the current packet text field by field.
//
// A packet text (pa) is the packet body as hex text, two characters per
// byte, beginning with the 16-bit packet id; positions are 1-based and count
// hex characters, so the id is at 1..4 and the first field starts at 5.
// Fields are big-endian; words and longs are signed, bytes unsigned. A read
// past the end of pa gets fewer characters (or none) and still advances po
// by the full width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "log/hex.h"

namespace torv {
namespace cursor_detail {

// A pair of hex digits of either case to its byte, looked up by both
// characters at once; kNotPair, which has none of a byte's bits, where they
// are not both digits.
inline constexpr std::uint16_t kNotPair = 0x100;
struct PairTable {
  std::uint16_t at[65536]{};  // by the first character, then the second times 256
  constexpr PairTable() {
    for (std::size_t second = 0; second < 256; ++second) {
      for (std::size_t first = 0; first < 256; ++first) {
        const int hi = hex_detail::kDigit[first], lo = hex_detail::kDigit[second];
        at[first | (second << 8)] = (hi | lo) < 0 ? kNotPair : static_cast<std::uint16_t>((hi << 4) | lo);
      }
    }
  }
};
extern const PairTable kPairTable;

inline unsigned pair_at(const char* hex) {
  const auto first = static_cast<unsigned char>(hex[0]), second = static_cast<unsigned char>(hex[1]);
  return kPairTable.at[first | (static_cast<unsigned>(second) << 8)];
}

}  // namespace cursor_detail

struct FieldCursor {
  std::string pa;
  // Wider than the format needs, so a field that claims more bytes than a
  // long packet holds can never wrap the position around.
  std::int32_t po = 1;
  // Position just behind the field last rewritten.
  std::int32_t after_replace = 0;

  // The form's names: get_integer reads a signed 16-bit field, get_dword a
  // signed 32-bit one; both big-endian.
  // Inline: they run for every field. A field of digits wholly there is
  // read a pair at a time by the pair table.
  std::uint8_t get_byte() {
    const auto start = static_cast<std::size_t>(po - 1);
    if (po >= 1 && start + 2 <= pa.size()) {
      const unsigned v = cursor_detail::pair_at(pa.data() + start);
      if (v < cursor_detail::kNotPair) {
        po += 2;
        return static_cast<std::uint8_t>(v);
      }
    }
    const auto v = hex_to_byte(field_text(2));
    po += 2;
    return v;
  }
  std::int16_t get_integer() {
    const auto start = static_cast<std::size_t>(po - 1);
    if (po >= 1 && start + 4 <= pa.size()) {
      const unsigned a = cursor_detail::pair_at(pa.data() + start), b = cursor_detail::pair_at(pa.data() + start + 2);
      if (((a | b) & cursor_detail::kNotPair) == 0) {
        po += 4;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>((a << 8) | b));
      }
    }
    const auto v = hex_to_integer(field_text(4));
    po += 4;
    return v;
  }
  std::int32_t get_dword() {
    const auto start = static_cast<std::size_t>(po - 1);
    if (po >= 1 && start + 8 <= pa.size()) {
      const char* p = pa.data() + start;
      const unsigned a = cursor_detail::pair_at(p), b = cursor_detail::pair_at(p + 2);
      const unsigned c = cursor_detail::pair_at(p + 4), d = cursor_detail::pair_at(p + 6);
      if (((a | b | c | d) & cursor_detail::kNotPair) == 0) {
        po += 8;
        return static_cast<std::int32_t>((a << 24) | (b << 16) | (c << 8) | d);
      }
    }
    const auto v = hex_to_long(field_text(8));
    po += 8;
    return v;
  }
  // A length byte N and N bytes of UTF-8; the text ends at the first zero
  // byte, but po always moves past all 1 + N bytes.
  std::u16string get_str();
  // get_str appended to out.
  void append_str(std::u16string& out);
  // get_str written at units, which has room for kMaxStrUnits; returns the
  // number written.
  static constexpr std::size_t kMaxStrUnits = 255;
  std::size_t read_str(char16_t* units);

  // The bytes of the string at po up to its first zero byte, into bytes
  // (room for 255); po stays where it is.
  std::size_t peek_str_bytes(char* bytes) const;
  // Steps over a string field exactly as get_str does; true when get_str
  // would have read it as empty. Nothing is decoded.
  bool skip_str_empty();
  // Steps over a string field exactly as get_str does, without decoding it.
  void skip_str() {
    const std::int32_t n = get_byte();
    po += 2 * n;
  }
  void skip_bytes(std::int32_t n) { po += 2 * n; }
  // Starts reading a packet: the packet id read, po behind it. Inline: it
  // runs for every packet.
  std::int16_t begin() {
    po = 1;
    return get_integer();
  }

  // The text of the field at po, cut short by the end of pa.
  std::string_view field_text(std::size_t width) const {
    if (po < 1) return {};
    const auto start = static_cast<std::size_t>(po - 1);
    if (start >= pa.size()) return {};
    return std::string_view(pa).substr(start, width);
  }
};

}  // namespace torv
