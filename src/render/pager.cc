/*
 * Builds the pager's heading, page text and captions from Pages; PageSearch counts its offsets in
 * the output of append_page_display, so a change to the heading moves them.
 */
#include "render/pager.h"

#include "render/number_text.h"

namespace torv {

void append_page_heading(std::u16string& out, const Pages& pages, std::int32_t page) {
  if (pages.count > 1) {
    out += u"PAGE";
    // The number brings its own leading space: page 2 of 5 gives "PAGE 2 / 5".
    append_number_text(out, page);
    out += u" /";
    append_number_text(out, pages.count);
    out += kLineEnd;
  }
}

void append_page_display(std::u16string& out, const Pages& pages, std::int32_t page) {
  append_page_heading(out, pages, page);
  // A page number outside the store adds no text, though the heading may already stand.
  if (page >= 1 && static_cast<std::size_t>(page) <= pages.page.size()) {
    pages.page.append_to(out, static_cast<std::size_t>(page - 1));
  }
}

std::u16string page_display(const Pages& pages) {
  std::u16string out;
  append_page_display(out, pages, pages.current);
  return out;
}

namespace {
std::u16string caption(std::u16string_view word, const Pages& pages) {
  std::u16string s(word);
  s += u" (";
  append_number_text(s, pages.current);
  s += u"/";
  append_number_text(s, pages.count);
  s += u")";
  return s;
}
}  // namespace

std::u16string previous_caption(const Pages& pages) { return caption(u"前ページ", pages); }
std::u16string next_caption(const Pages& pages) { return caption(u"次ページ", pages); }

}  // namespace torv
