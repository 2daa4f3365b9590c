// The text the save writes for a packet from the changes its short way gave.
#pragma once

#include <string>
#include <string_view>

#include "filter/quick_filter.h"

namespace torv::test {

inline std::string changed_text(const QuickChanges& changes, std::string_view pa) {
  std::string_view pieces[2 * QuickChanges::kMax + 1];
  std::string text;
  for (std::size_t i = 0, n = changes.pieces(pa, pieces); i < n; ++i) text += pieces[i];
  return text;
}

}  // namespace torv::test
