// Finding a text in the pages of a view as the pager shows them (the PAGE
// line included): exact code units, or with ASCII letters of either case.
// A match never runs across two pages. Only the count per page is kept, so
// a pattern found millions of times costs no more memory than the pages'
// number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/render_state.h"

namespace torv {

struct PageMatch {
  std::int32_t page = 0;   // 1-based
  std::size_t at = 0;      // code units from the start of the page as shown
  std::size_t length = 0;
  std::uint64_t number = 0;  // 1-based among all matches
  bool operator==(const PageMatch&) const = default;
};

class PageSearch {
 public:
  // Counts the matches of every page; an empty pattern finds nothing.
  PageSearch(const Pages& pages, std::u16string pattern, bool ignore_ascii_case);

  std::uint64_t total() const { return total_; }
  const std::u16string& pattern() const { return pattern_; }
  bool ignores_case() const { return ignore_case_; }
  // The first match that begins after `from` (wrapping round at the end), or
  // with no `from` the first one on or after page `start_page`.
  std::optional<PageMatch> next(const std::optional<PageMatch>& from, std::int32_t start_page) const;
  // The last match before `from` (wrapping round at the start), or with no
  // `from` the last one on or before page `start_page`.
  std::optional<PageMatch> previous(const std::optional<PageMatch>& from, std::int32_t start_page) const;

 private:
  std::vector<std::size_t> matches_in(std::int32_t page) const;
  PageMatch make(std::int32_t page, std::size_t at, std::size_t index) const;
  std::int32_t page_with_match(std::int32_t page, int step) const;

  const Pages& pages_;
  std::u16string pattern_;
  bool ignore_case_;
  std::vector<std::uint32_t> counts_;  // per page
  std::vector<std::uint64_t> before_;  // matches on the pages before
  std::uint64_t total_ = 0;
};

}  // namespace torv
