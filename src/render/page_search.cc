/*
 * Searches the text each page shows on screen and keeps only match counts, so positions are worked
 * out again when needed. The constructor scans every page once to fill counts_ and before_. next
 * and previous rebuild a page through matches_in and use counts_ to pass over pages without a
 * match. Page numbers are 1-based while both vectors are 0-based. Pages is held by reference: it
 * must outlive the search and stay unchanged, or the counts no longer fit the rebuilt positions.
 */
#include "render/page_search.h"

#include <algorithm>

#include "render/pager.h"

namespace torv {
namespace {

char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Starts of the matches in text, each search going on behind the last match.
std::vector<std::size_t> find_all(std::u16string_view text, std::u16string_view pattern, bool ignore_case) {
  std::vector<std::size_t> at;
  if (pattern.empty() || text.size() < pattern.size()) return at;
  if (!ignore_case) {
    for (auto k = text.find(pattern); k != std::u16string_view::npos; k = text.find(pattern, k + pattern.size())) {
      at.push_back(k);
    }
    return at;
  }
  // The size check above keeps this subtraction from wrapping below zero; last is the final start
  // where the whole pattern still fits.
  const std::size_t last = text.size() - pattern.size();
  for (std::size_t k = 0; k <= last;) {
    std::size_t i = 0;
    while (i < pattern.size() && fold(text[k + i]) == fold(pattern[i])) ++i;
    if (i == pattern.size()) {
      at.push_back(k);
      // Matches never overlap: "aa" in "aaaa" is found at 0 and 2, not at 1, as in the exact
      // search.
      k += pattern.size();
    } else {
      ++k;
    }
  }
  return at;
}

}  // namespace

PageSearch::PageSearch(const Pages& pages, std::u16string pattern, bool ignore_ascii_case)
    : pages_(pages), pattern_(std::move(pattern)), ignore_case_(ignore_ascii_case) {
  counts_.assign(static_cast<std::size_t>(pages.count), 0);
  before_.assign(static_cast<std::size_t>(pages.count), 0);
  // total_ stays 0 here, so next and previous return before they touch a page.
  if (pattern_.empty()) return;
  for (std::int32_t p = 1; p <= pages.count; ++p) {
    before_[static_cast<std::size_t>(p - 1)] = total_;
    const auto n = matches_in(p).size();
    counts_[static_cast<std::size_t>(p - 1)] = static_cast<std::uint32_t>(n);
    total_ += n;
  }
}

std::vector<std::size_t> PageSearch::matches_in(std::int32_t page) const {
  std::u16string shown;
  append_page_display(shown, pages_, page);
  return find_all(shown, pattern_, ignore_case_);
}

PageMatch PageSearch::make(std::int32_t page, std::size_t at, std::size_t index) const {
  return {page, at, pattern_.size(), before_[static_cast<std::size_t>(page - 1)] + index + 1};
}

// The nearest page from `page` on (step 1) or back (step -1), wrapping round,
// that holds a match.
std::int32_t PageSearch::page_with_match(std::int32_t page, int step) const {
  const std::int32_t n = pages_.count;
  for (std::int32_t i = 0; i < n; ++i) {
    // The second % n is for stepping back, where the first may leave a negative: with n = 5, page
    // 1, step -1 and i = 1, -1 becomes 4, which is page 5.
    std::int32_t p = ((page - 1 + step * i) % n + n) % n + 1;
    if (counts_[static_cast<std::size_t>(p - 1)] > 0) return p;
  }
  return 0;
}

std::optional<PageMatch> PageSearch::next(const std::optional<PageMatch>& from, std::int32_t start_page) const {
  if (total_ == 0) return std::nullopt;
  if (from) {
    auto at = matches_in(from->page);
    for (std::size_t i = 0; i < at.size(); ++i) {
      if (at[i] > from->at) return make(from->page, at[i], i);
    }
  }
  // The page after the last is the first: 5 % 5 + 1 = 1. A lone match is found again, since the
  // walk round ends on the page it began from.
  const std::int32_t first = from ? from->page % pages_.count + 1 : std::clamp(start_page, 1, pages_.count);
  const std::int32_t p = page_with_match(first, 1);
  return make(p, matches_in(p).front(), 0);
}

std::optional<PageMatch> PageSearch::previous(const std::optional<PageMatch>& from, std::int32_t start_page) const {
  if (total_ == 0) return std::nullopt;
  if (from) {
    auto at = matches_in(from->page);
    for (std::size_t i = at.size(); i-- > 0;) {
      if (at[i] < from->at) return make(from->page, at[i], i);
    }
  }
  const std::int32_t n = pages_.count;
  const std::int32_t first = from ? (from->page + n - 2) % n + 1 : std::clamp(start_page, 1, n);
  const std::int32_t p = page_with_match(first, -1);
  auto at = matches_in(p);
  return make(p, at.back(), at.size() - 1);
}

}  // namespace torv
