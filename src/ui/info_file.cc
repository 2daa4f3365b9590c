#include "ui/info_file.h"

#include <cstdio>
#include <filesystem>

namespace torv {

std::vector<std::string_view> split_text_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  const bool lf_ends = s.find('\r') == std::string_view::npos;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || (lf_ends && c == '\n')) {
      lines.push_back(s.substr(start, i - start));
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < s.size()) lines.push_back(s.substr(start));
  return lines;
}

bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  auto cont = [&](std::size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
  while (i < s.size()) {
    unsigned c = b(i);
    if (c < 0x80) { ++i; continue; }
    std::size_t n = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : 0;
    if (n == 0) return false;
    for (std::size_t k = 1; k <= n; ++k) if (!cont(i + k)) return false;
    if (c == 0xE0 && b(i + 1) < 0xA0) return false;
    if (c == 0xED && b(i + 1) >= 0xA0) return false;
    if (c == 0xF0 && b(i + 1) < 0x90) return false;
    if (c == 0xF4 && b(i + 1) >= 0x90) return false;
    i += n + 1;
  }
  return true;
}

std::optional<std::string> read_whole_file(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string data;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return std::nullopt;
  return data;
}

}  // namespace torv
