#include "log/field_rewrite.h"

#include <algorithm>

#include "log/codec.h"
#include "log/hex.h"

namespace torv {
namespace {

constexpr std::size_t kMaxFieldBytes = 255;

std::string_view cut(std::string_view text, std::size_t from, std::size_t count = std::string_view::npos) {
  if (from >= text.size()) return {};
  return text.substr(from, count);
}

}  // namespace

void rewrite_string_field(std::string& text, std::int32_t p, std::u16string_view value, std::int32_t& after_replace) {
  const std::size_t at = p > 0 ? static_cast<std::size_t>(p - 1) : 0;
  const std::size_t n = hex_to_byte(cut(text, at, 2));
  std::string_view old_bytes = cut(text, at + 2, 2 * n);

  bool had_zero = false;
  for (std::size_t i = 0; i + 1 < old_bytes.size(); i += 2) {
    if (old_bytes[i] == '0' && old_bytes[i + 1] == '0') {
      had_zero = true;
      break;
    }
  }

  // Whole code units while they fit; the field is built on the stack, since
  // masking rewrites fields of most packets.
  const std::size_t room = kMaxFieldBytes - (had_zero ? 1 : 0);
  char field[kMaxFieldBytes];
  char* end = field;
  for (char16_t u : value) {
    if (static_cast<std::size_t>(end - field) + utf8_length(u) > room) break;
    end = utf8_put(u, end);
  }
  if (had_zero) *end++ = '\0';
  const auto m = static_cast<std::size_t>(end - field);
  const char length = static_cast<char>(m);
  char hex[2 + 2 * kMaxFieldBytes];
  put_bytes_hex(std::string_view(field, m), put_bytes_hex(std::string_view(&length, 1), hex));

  const std::size_t head = std::min(at, text.size());
  const std::size_t tail = std::min(at + 2 + 2 * n, text.size());
  text.replace(head, tail - head, hex, 2 + 2 * m);
  after_replace = p + 2 + 2 * static_cast<std::int32_t>(m);
}

std::string replace_string_field(std::string_view text, std::int32_t p, std::u16string_view value,
                                 std::int32_t& after_replace) {
  std::string out(text);
  rewrite_string_field(out, p, value, after_replace);
  return out;
}

std::string replace_long_field(std::string_view text, std::int32_t p, std::int32_t value,
                               std::int32_t& after_replace) {
  const std::size_t at = p > 0 ? static_cast<std::size_t>(p - 1) : 0;
  std::string out(text.substr(0, at < text.size() ? at : text.size()));
  out += long_to_hex(value);
  out.append(cut(text, at + 8));
  after_replace = p + 8;
  return out;
}

}  // namespace torv
