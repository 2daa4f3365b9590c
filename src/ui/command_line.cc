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

std::u16string command_line_path(std::u16string text) {
  if (!text.empty() && text.front() == u'"') text.erase(0, 1);
  if (!text.empty() && text.back() == u'"') text.pop_back();
  return text;
}

}  // namespace torv
