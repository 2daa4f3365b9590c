/*
 * Converts file names between raw bytes and UTF-16 without losing a byte, even where the name is
 * not UTF-8. On the way in, utf8_at decides for each position whether a character or a stray byte
 * stands there; on the way out, path_to_bytes undoes both cases. shown_path gives a text for
 * display, which can no longer be turned back where it replaced something. uri_list_file yields
 * raw bytes, the form path_from_bytes takes.
 */
#include "ui/path_bytes.h"

namespace torv {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

// Length of the valid UTF-8 sequence at s[i] and its code point, or 0.
std::size_t utf8_at(std::string_view s, std::size_t i, char32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  std::size_t n = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  // The shift leaves just the payload bits of the lead byte: n = 3 gives the mask 0x0F, so 0xE3
  // contributes 3, and each following byte adds six bits.
  cp = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return n;
}

void put_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool escaped_byte(char16_t u) { return u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::u16string path_from_bytes(std::string_view bytes) {
  std::u16string out;
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    std::size_t n = utf8_at(bytes, i, cp);
    if (n == 0) {
      // A stray byte 0x83 becomes U+DC83. Going on by one byte lets a valid sequence right after
      // it still be decoded.
      out += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i]));
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten give
      // 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += n;
  }
  return out;
}

std::string path_to_bytes(std::u16string_view path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t u = path[i];
    // The pair test must come before escaped_byte, since the low half of a real pair may lie in
    // U+DC80..U+DCFF too. D83D DC80 is the one character U+1F480, not a lone surrogate and the
    // byte 0x80.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
      put_utf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (path[i + 1] - 0xDC00));
      ++i;
    } else if (escaped_byte(u)) {
      out += static_cast<char>(u - kEscapeBase);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      put_utf8(out, 0xFFFD);  // a lone surrogate that stands for no byte
    } else {
      put_utf8(out, u);
    }
  }
  return out;
}

std::u16string shown_path(std::u16string_view path) {
  std::u16string out(path);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char16_t u = out[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) {
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // One unit replaces one unit, so the length and all other positions stay as they were.
      out[i] = 0xFFFD;
    }
  }
  return out;
}

std::string uri_list_file(std::string_view list) {
  while (!list.empty()) {
    std::size_t end = list.find_first_of("\r\n");
    std::string_view line = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    // Cutting at either CR or LF makes a CR LF leave an empty line behind, which is skipped here
    // along with the comment lines.
    if (line.empty() || line[0] == '#') continue;
    constexpr std::string_view kScheme = "file://";
    if (line.substr(0, kScheme.size()) != kScheme) continue;
    line.remove_prefix(kScheme.size());
    // file:///path or file://localhost/path; another host is not this machine's.
    std::size_t slash = line.find('/');
    if (slash == std::string_view::npos) continue;
    std::string_view host = line.substr(0, slash);
    if (!host.empty() && host != "localhost") continue;
    // The slash itself stays, as the first byte of the absolute path.
    line.remove_prefix(slash);
    std::string bytes;
    for (std::size_t i = 0; i < line.size(); ++i) {
      int hi = 0, lo = 0;
      // "%20" becomes 2 * 16 + 0 = 32, a space. An escape cut short or with a non-hex digit is
      // kept as plain characters.
      if (line[i] == '%' && i + 2 < line.size() && (hi = hex_value(line[i + 1])) >= 0 &&
          (lo = hex_value(line[i + 2])) >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
      } else {
        bytes += line[i];
      }
    }
    return bytes;
  }
  return {};
}

}  // namespace torv
