/*
 * Turns command-line input into text and paths: arguments are joined, or cut from a whole line,
 * and a path loses its outer quotes.
 */
#include "ui/command_line.h"

namespace torv {

std::u16string join_arguments(const std::vector<std::u16string>& arguments) {
  std::u16string out;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i) out += u' ';
    out += arguments[i];
  }
  return out;
}

std::u16string arguments_of_command_line(std::u16string_view line) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  std::size_t i = 0;
  if (!line.empty() && line[0] == u'"') {
    i = line.find(u'"', 1);
    // Without a closing quote the whole line counts as the program's name, leaving no arguments.
    i = i == std::u16string_view::npos ? line.size() : i + 1;
  } else {
    while (i < line.size() && !blank(line[i])) ++i;
  }
  while (i < line.size() && blank(line[i])) ++i;
  return std::u16string(line.substr(i));
}

std::u16string command_line_path(std::u16string text) {
  if (!text.empty() && text.front() == u'"') text.erase(0, 1);
  // Tested again for empty: a lone quote is already gone.
  if (!text.empty() && text.back() == u'"') text.pop_back();
  return text;
}

}  // namespace torv
