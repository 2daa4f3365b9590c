#include "log/field_cursor.h"

#include <cstring>

#include "log/codec.h"
#include "log/hex.h"

namespace torv {
namespace {

std::string_view field_at(const std::string& pa, std::int32_t po, std::size_t width) {
  if (po < 1) return {};
  auto start = static_cast<std::size_t>(po - 1);
  if (start >= pa.size()) return {};
  return std::string_view(pa).substr(start, width);
}

}  // namespace

std::size_t FieldCursor::peek_str_bytes(char* bytes) const {
  const std::int32_t at = po + 2;  // behind the length byte
  const std::int32_t n = hex_to_byte(field_at(pa, po, 2));
  std::size_t count = 0;
  if (at >= 1 && static_cast<std::size_t>(at - 1) + 2 * static_cast<std::size_t>(n) <= pa.size()) {
    const char* hex = pa.data() + (at - 1);  // the whole field is there: no bounds per byte
    const auto want = static_cast<std::size_t>(n);
    while (count < want) {
      const std::size_t read = hex_pairs_to_bytes(hex + 2 * count, want - count, bytes + count);
      // The text ends at its first zero byte.
      if (const void* zero = std::memchr(bytes + count, 0, read)) {
        return static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
      }
      count += read;
      if (count == want) break;
      const auto b = hex_to_byte(std::string_view(hex + 2 * count, 2));  // a pair that is not two digits
      if (b == 0) break;
      bytes[count++] = static_cast<char>(b);
    }
  } else {
    for (std::int32_t i = 0; i < n; ++i) {
      auto b = hex_to_byte(field_at(pa, at + 2 * i, 2));
      if (b == 0) break;
      bytes[count++] = static_cast<char>(b);
    }
  }
  return count;
}

bool FieldCursor::skip_str_empty() {
  const std::int32_t n = hex_to_byte(field_at(pa, po, 2));
  // Any byte before the first zero byte decodes to at least one unit.
  const bool empty = n == 0 || hex_to_byte(field_at(pa, po + 2, 2)) == 0;
  po += 2 + 2 * n;
  return empty;
}

void FieldCursor::append_str(std::u16string& out) {
  char bytes[255];
  const std::size_t count = peek_str_bytes(bytes);
  skip_str();
  utf8_decode_append(std::string_view(bytes, count), out);
}

std::u16string FieldCursor::get_str() {
  std::u16string s;
  append_str(s);
  return s;
}

}  // namespace torv
