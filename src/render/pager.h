// What the pager puts on screen for the current page.
#pragma once

#include <string>

#include "render/render_state.h"

namespace torv {

// The current page, with a "PAGE n / m" line in front when there are several.
std::u16string page_display(const Pages& pages);
void append_page_display(std::u16string& out, const Pages& pages, std::int32_t page);
// That line alone, where there is one.
void append_page_heading(std::u16string& out, const Pages& pages, std::int32_t page);
std::u16string previous_caption(const Pages& pages);
std::u16string next_caption(const Pages& pages);
inline bool previous_enabled(const Pages& pages) { return pages.current > 1; }
inline bool next_enabled(const Pages& pages) { return pages.current < pages.count; }

}  // namespace torv
