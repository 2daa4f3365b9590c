#include "log/log_stream.h"

namespace torv {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int16_t parse_server_port(std::string_view field2, bool& out_of_range) {
  out_of_range = false;
  auto colon = field2.find(':');
  if (colon == std::string_view::npos) return 0;
  std::string_view t = field2.substr(colon + 1);
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  bool any = false, huge = false;
  std::int64_t whole = 0;
  for (; i < t.size() && is_digit(t[i]); ++i) {
    any = true;
    if (whole < 1000000) whole = whole * 10 + (t[i] - '0');
    else huge = true;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (i < t.size() && is_digit(t[i])) {
      any = true;
      int first = t[i] - '0';
      bool rest_nonzero = false;
      for (++i; i < t.size() && is_digit(t[i]); ++i) rest_nonzero |= t[i] != '0';
      bool up = first > 5 || (first == 5 && (rest_nonzero || (whole % 2) == 1));
      if (up) ++whole;
    }
  }
  if (!any) return 0;
  std::int64_t v = negative ? -whole : whole;
  if (huge || v < -32768 || v > 32767) {
    out_of_range = true;
    return 0;
  }
  return static_cast<std::int16_t>(v);
}

}  // namespace torv
