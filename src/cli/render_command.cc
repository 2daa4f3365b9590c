/*
 * Renders one log and sends its pages to standard output or to a target file. When all pages are
 * wanted, the render feeds them to EncodedPages, and their bytes are copied out through one
 * buffer; for a single page, the text is encoded afterwards from the render state. Both ways share
 * one write callback, so the choice of destination is separate from the choice of pages. The file
 * report is filled in along the way and goes out through finish.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <optional>
#include <string_view>
#include <system_error>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/log_input.h"
#include "cli/progress_line.h"
#include "cli/report_text.h"
#include "pass/stretch_pass.h"
#include "filter/target_file.h"
#include "render/encoded_pages.h"
#include "render/pager.h"
#include "render/render_pass.h"

namespace torv::cli {
namespace {

// Writes the pages first..last as the pager shows them; false when a write failed.
bool write_pages(const RenderState& st, std::int32_t first, std::int32_t last,
                 const std::function<bool(std::string_view)>& write) {
  // Pages are encoded in batches on several threads and written in order.
  auto encode = [&st](std::int32_t from, std::int32_t to) {
    // Runs on several threads at once: it only reads st and builds its bytes in its own strings,
    // so no lock is needed.
    std::string bytes;
    std::u16string shown;
    for (std::int32_t p = from; p < to; ++p) {
      shown.clear();
      append_page_display(shown, st.pages, p);
      utf8_encode_append(shown, bytes);
    }
    return bytes;
  };
  constexpr std::int32_t kBatch = 16;
  const std::size_t in_flight = default_thread_count();
  std::deque<std::future<std::string>> batches;
  bool ok = true;
  // Waits for the batch at the front, which keeps page order whichever thread finishes first.
  // After a failed write the remaining batches are still collected but no longer written.
  auto write_oldest = [&] {
    std::string bytes = batches.front().get();
    batches.pop_front();
    if (ok) ok = write(bytes);
  };
  for (std::int32_t p = first; p <= last; p += kBatch) {
    // Caps the encoded text held in memory: with 4 threads, at most 4 batches or 64 pages are
    // waiting.
    if (batches.size() >= in_flight) write_oldest();
    // The end is exclusive, so pages 1 to 20 become 1 up to 17 and 17 up to 21.
    const std::int32_t to = std::min(p + kBatch, last + 1);
    try {
      batches.push_back(std::async(std::launch::async, encode, p, to));
    } catch (const std::system_error&) {  // no thread to be had: this batch here, in order
      while (!batches.empty()) write_oldest();
      // A promise fulfilled at once lets this batch queue as an ordinary future.
      std::promise<std::string> here;
      here.set_value(encode(p, to));
      batches.push_back(here.get_future());
    }
  }
  while (!batches.empty()) write_oldest();
  return ok;
}

// Writes every page, encoded while the render ran; false when a write failed
// or a page could not be read back. The pages' bytes go straight from where
// they are into one buffer that is filled and written again and again.
bool write_encoded_pages(const Pages& pages, const EncodedPages& encoded,
                         const std::function<bool(std::string_view)>& write) {
  constexpr std::size_t kWriteBytes = std::size_t{1} << 20;
  std::string buffer(kWriteBytes, '\0');
  std::size_t used = 0;
  // An empty buffer counts as success without a call to write.
  auto flush = [&] {
    const bool ok = used == 0 || write(std::string_view(buffer.data(), used));
    used = 0;
    return ok;
  };
  std::u16string heading;
  std::string heading_bytes;
  for (std::int32_t p = 1; p <= pages.count; ++p) {
    heading.clear();
    append_page_heading(heading, pages, p);
    heading_bytes.clear();
    utf8_encode_append(heading, heading_bytes);
    // A heading may straddle two buffers: with 10 bytes of room and 25 to copy, 10 go in, the
    // buffer is flushed and 15 follow. Flushing only when it is full leaves room for at least one
    // byte, so each turn advances.
    for (std::size_t done = 0; done < heading_bytes.size();) {
      if (used == kWriteBytes && !flush()) return false;
      const std::size_t n = std::min(heading_bytes.size() - done, kWriteBytes - used);
      std::memcpy(buffer.data() + used, heading_bytes.data() + done, n);
      used += n;
      done += n;
    }
    // Pages count from 1 in headings but from 0 in EncodedPages.
    const auto page = static_cast<std::size_t>(p - 1);
    const std::uint64_t size = encoded.page_bytes(page);
    for (std::uint64_t done = 0; done < size;) {
      if (used == kWriteBytes && !flush()) return false;
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kWriteBytes - used));
      if (!encoded.copy_page(page, done, buffer.data() + used, n)) return false;
      used += n;
      done += n;
    }
  }
  return flush();
}

}  // namespace

int run_render(const std::string& log, View view, const FilterSettings& settings, long page,
               const PassOptions& options, const std::string* out) {
  // The paths are compared before the log is read, so a refused target costs no render. These
  // returns bypass finish, which would otherwise write the report over the very file being
  // protected.
  if (out) {
    if (auto why = target_refusal(log, *out); !why.empty()) return file_error(*out, why);
    if (options.json && same_file(*options.json, *out)) return usage_error("--report-json and -o name the same file");
  }
  if (options.json && same_file(*options.json, log)) return usage_error("the report would overwrite the log");
  FileReport file;
  file.source = log;
  if (out) file.target = *out;
  // Reads file by reference, so its error and counts must be set before the call. A report that
  // cannot be written turns even a successful run into a file error.
  auto finish = [&](int code) {
    if (options.report) std::fputs(report_table(file, "kept").c_str(), stderr);
    if (options.json && write_report_json({file}, *options.json, log) != kOk) code = kFileError;
    return code;
  };

  RenderState st;
  // All pages are wanted: they are encoded as the render finishes them.
  std::optional<EncodedPages> encoded;
  if (page == 0) {
    encoded.emplace(default_thread_count() > 1);
    st.pages.page.sink = &*encoded;
  }
  RenderResult r;
  {
    // The inner scope ends the progress line, whose destructor wipes it before any message below
    // is printed.
    ProgressLine progress(!options.quiet && progress_wanted(), 1);
    std::string error;
    auto source = open_log(log, &error);
    if (!source) {
      // A log that cannot be opened joins the failure path of the render.
      r.fail(error);
    } else {
      r = render_log(*source, text_from_utf8(log), view, settings, st,
                     [&](std::uint64_t done, std::uint64_t total) { progress.update(0, done, total); },
                     options.max_line, {}, options.report || options.json.has_value());
    }
  }
  if (!r.ok) {
    file.ok = false;
    file.error = shown_path(log) + ": " + r.error;
    return finish(file_error(log, r.error));
  }
  // The page count is known only after the render. This check also comes before page is narrowed
  // to 32 bits.
  if (page != 0 && (page < 1 || page > st.pages.count)) {
    report_problems(r.problems);
    return usage_error("--page " + std::to_string(page) + " is outside 1.." + std::to_string(st.pages.count));
  }
  file.report = r.report;
  if (encoded) {
    // The last page is still in the render state and is handed over here; finish then comes before
    // any page is copied out.
    encoded->take(std::move(st.pages.page.back()));
    encoded->finish();
  }
  std::int32_t first = page ? static_cast<std::int32_t>(page) : 1;
  std::int32_t last = page ? static_cast<std::int32_t>(page) : st.pages.count;
  auto write_all = [&](const std::function<bool(std::string_view)>& write) {
    return encoded ? write_encoded_pages(st.pages, *encoded, write) : write_pages(st, first, last, write);
  };
  if (!out) {
    // Stays 0 when a page could not be read back, as no fwrite failed; finish_stdout then says
    // "write failed" instead of naming a system error.
    int write_errno = 0;
    const bool written = write_all([&](std::string_view bytes) {
      if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()) return true;
      write_errno = errno;
      return false;
    });
    if (finish_stdout(written, write_errno) != kOk) {
      file.ok = false;
      file.error = "standard output: cannot write";
      return finish(kFileError);
    }
    report_problems(r.problems);
    return finish(kOk);
  }
  std::string reason;
  FileInfo from;
  // The target is created with the log's mode, or with 0600 when that cannot be learned.
  const bool have = path_info(log, true, from, nullptr) && from.kind != FileKind::missing;
  auto target = TargetFile::create(*out, create_output_file, reason, have ? from.mode : 0600u);
  bool ok = target != nullptr;
  if (ok) {
    ok = write_all([&](std::string_view bytes) {
      return target->out().write(bytes.data(), bytes.size());
    });
    // The file's own error is empty when the failure was in reading a page back, hence the general
    // text.
    if (!ok) reason = target->out().error().empty() ? "write failed" : target->out().error();
    // Commit is reached only after every page was written, so a partial result is not committed.
    ok = ok && target->commit(reason);
  }
  if (!ok) {
    file.ok = false;
    file.error = shown_path(*out) + ": " + reason;
    // The counts are dropped, since the output they describe was not delivered.
    file.report = {};
    return finish(file_error(*out, reason));
  }
  std::printf("%sを保存しました\n", shown_path(*out).c_str());
  const bool told = std::fflush(stdout) == 0;
  // errno is saved at once because report_problems writes to stderr and may change it. The target
  // is already committed here, so losing this message changes the exit status but not the file.
  const int told_errno = told ? 0 : errno;
  report_problems(r.problems);
  return finish(finish_stdout(told, told_errno));
}

}  // namespace torv::cli
