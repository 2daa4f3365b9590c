#include <cstdio>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "render/pager.h"
#include "render/render_pass.h"

namespace torv::cli {

int run_render(const std::string& log, View view, const FilterSettings& settings, long page) {
  RenderState st;
  RenderResult r = render_log(log, text_from_utf8(log), view, settings, st);
  if (!r.ok) return file_error(log, r.reason);
  if (page != 0 && (page < 1 || page > st.pages.count)) {
    report_problems(r.problems);
    return usage_error("--page " + std::to_string(page) + " is outside 1.." + std::to_string(st.pages.count));
  }
  std::int32_t first = page ? static_cast<std::int32_t>(page) : 1;
  std::int32_t last = page ? static_cast<std::int32_t>(page) : st.pages.count;
  std::u16string shown;
  for (std::int32_t p = first; p <= last; ++p) {
    shown.clear();
    append_page_display(shown, st.pages, p);
    std::string bytes = utf8_encode(shown);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
  std::fflush(stdout);
  report_problems(r.problems);
  return kOk;
}

}  // namespace torv::cli
