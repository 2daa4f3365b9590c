/*
 * Reads a file into memory and takes its text apart, with each step usable on its own. The bytes
 * from read_whole_file can be checked by is_valid_utf8 and cut by split_text_lines, whose lines
 * are views into the caller's bytes, so those bytes must outlive the lines.
 */
#include "ui/info_file.h"

#include "log/file.h"
#include "log/line_ends.h"

namespace torv {

std::vector<std::string_view> split_text_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  // One line-end byte is chosen for the whole text before cutting, so an LF inside a file that
  // uses CR stays in its line.
  const char end = line_end_byte(line_ends_of(s));
  std::size_t start = 0;
  for (std::size_t i = s.find(end); i != std::string_view::npos; i = s.find(end, start)) {
    lines.push_back(s.substr(start, i - start));
    start = i + line_end_size(s, i);
  }
  // A last line without a line end still counts, while a final line end adds no empty line.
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
    // Some lead bytes narrow the range of the second byte: this shuts out overlong forms,
    // surrogates and values past U+10FFFF. Reading b(i + 1) is within bounds because the loop
    // above has checked it.
    if (c == 0xE0 && b(i + 1) < 0xA0) return false;
    if (c == 0xED && b(i + 1) >= 0xA0) return false;
    if (c == 0xF0 && b(i + 1) < 0x90) return false;
    if (c == 0xF4 && b(i + 1) >= 0x90) return false;
    i += n + 1;
  }
  return true;
}

std::optional<std::string> read_whole_file(const std::string& path) {
  File f = File::open_read(path, nullptr);
  FileInfo info;
  if (!f.is_open() || !f.info(info, nullptr) || info.kind != FileKind::regular) return std::nullopt;
  std::string data;
  char buf[65536];
  for (;;) {
    std::size_t n = 0;
    if (!f.read(buf, sizeof buf, n, nullptr)) return std::nullopt;
    if (n == 0) return data;
    data.append(buf, n);
  }
}

}  // namespace torv
