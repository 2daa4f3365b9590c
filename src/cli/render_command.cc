#include <algorithm>
#include <cstdio>
#include <deque>
#include <future>
#include <system_error>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "filter/stretch_pass.h"
#include "render/pager.h"
#include "render/render_pass.h"

namespace torv::cli {

int run_render(const std::string& log, View view, const FilterSettings& settings, long page, std::size_t max_line) {
  RenderState st;
  RenderResult r = render_log(log, text_from_utf8(log), view, settings, st, {}, max_line);
  if (!r.ok) return file_error(log, r.reason);
  if (page != 0 && (page < 1 || page > st.pages.count)) {
    report_problems(r.problems);
    return usage_error("--page " + std::to_string(page) + " is outside 1.." + std::to_string(st.pages.count));
  }
  std::int32_t first = page ? static_cast<std::int32_t>(page) : 1;
  std::int32_t last = page ? static_cast<std::int32_t>(page) : st.pages.count;
  // Pages are encoded in batches on several threads and written in order.
  auto encode = [&st](std::int32_t from, std::int32_t to) {
    std::string bytes;
    std::u16string shown;
    for (std::int32_t p = from; p < to; ++p) {
      shown.clear();
      append_page_display(shown, st.pages, p);
      bytes += utf8_encode(shown);
    }
    return bytes;
  };
  constexpr std::int32_t kBatch = 16;
  const std::size_t in_flight = default_thread_count();
  std::deque<std::future<std::string>> batches;
  auto write_oldest = [&batches] {
    std::string bytes = batches.front().get();
    batches.pop_front();
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  };
  for (std::int32_t p = first; p <= last; p += kBatch) {
    if (batches.size() >= in_flight) write_oldest();
    const std::int32_t to = std::min(p + kBatch, last + 1);
    try {
      batches.push_back(std::async(std::launch::async, encode, p, to));
    } catch (const std::system_error&) {  // no thread to be had: this batch here, in order
      while (!batches.empty()) write_oldest();
      std::promise<std::string> here;
      here.set_value(encode(p, to));
      batches.push_back(here.get_future());
    }
  }
  while (!batches.empty()) write_oldest();
  std::fflush(stdout);
  report_problems(r.problems);
  return kOk;
}

}  // namespace torv::cli
