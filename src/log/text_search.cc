#include "log/text_search.h"

namespace torv {

std::size_t find_text(std::u16string_view text, std::u16string_view pattern) {
  if (text.empty()) return 0;
  auto k = text.find(pattern);
  return k == std::u16string_view::npos ? 0 : k + 1;
}

}  // namespace torv
