/*
 * Builds packets as hex text, two digits a byte: the builder's calls append fields in order, and
 * frame() puts the length in front.
 */
#include "log_generator.h"

#include "log/hex.h"

namespace torv::gen {

PacketBuilder& PacketBuilder::byte(std::uint8_t v) {
  append_byte_hex(hex_, v);
  return *this;
}
PacketBuilder& PacketBuilder::word(std::int16_t v) {
  append_integer_hex(hex_, v);
  return *this;
}
PacketBuilder& PacketBuilder::dword(std::int32_t v) {
  hex_ += long_to_hex(v);
  return *this;
}
PacketBuilder& PacketBuilder::str(std::string_view bytes) {
  // The length must fit in one byte, so longer strings are cut.
  std::size_t n = bytes.size() > 255 ? 255 : bytes.size();
  byte(static_cast<std::uint8_t>(n));
  for (std::size_t i = 0; i < n; ++i) byte(static_cast<std::uint8_t>(bytes[i]));
  return *this;
}
PacketBuilder& PacketBuilder::skip(int n) {
  for (int i = 0; i < n; ++i) byte(static_cast<std::uint8_t>(i * 37 + 11));
  return *this;
}
std::string frame(std::string_view body) {
  // Counts bytes, not digits: the body 11F8 becomes 000211F8.
  std::string s = integer_to_hex(static_cast<std::int16_t>(body.size() / 2));
  s.append(body);
  return s;
}

}  // namespace torv::gen
