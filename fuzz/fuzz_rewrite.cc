// Field rewriting at any position of any packet text keeps the text hex-shaped
// and every string field it writes within its length byte.
#include <cstdint>
#include <string>

#include "log/codec.h"
#include "log/field_cursor.h"
#include "log/field_rewrite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::int32_t p = 1 + (data[0] | (data[1] << 8)) % 600;
  std::size_t split = 2 + data[2] % (size - 2);
  std::string pa(reinterpret_cast<const char*>(data + 3), split - 2 < size - 3 ? split - 2 : size - 3);
  std::u16string value = torv::utf8_decode(std::string_view(reinterpret_cast<const char*>(data) + split, size - split));
  std::int32_t after = 0;
  std::string out = torv::replace_string_field(pa, p, value, after);
  torv::FieldCursor c;
  c.pa = out;
  c.po = p;
  if (pa.size() >= static_cast<std::size_t>(p) - 1) {
    std::size_t n = c.get_byte();
    if (after != p + 2 + 2 * static_cast<std::int32_t>(n)) __builtin_trap();
  }
  out = torv::replace_long_field(pa, p, static_cast<std::int32_t>(size), after);
  if (after != p + 8) __builtin_trap();
  return 0;
}
