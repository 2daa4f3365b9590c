// The find bar and the export of a view: the window's commands that work on
// the pages of the last render as shown.
#include <array>

#include "filter/path_text.h"
#include "filter/target_file.h"
#include "log/codec.h"
#include "log/file.h"
#include "render/pager.h"
#include "ui/busy_guards.h"
#include "ui/frm_packet_filter.h"
#include "ui/path_bytes.h"
#include "ui/window_text.h"

namespace torv {
namespace {

std::string path_bytes(const std::u16string& path) { return path_to_bytes(path); }

constexpr std::array<std::u16string_view, 4> kViewWords{u"chat", u"event", u"privacy", u"name"};

}  // namespace

void frm_packet_filter::find_open() { tk_.show_find_bar(true); }

void frm_packet_filter::find_close() {
  tk_.show_find_bar(false);
  search_.reset();
  match_.reset();
  tk_.set_find_status(u"");
}

void frm_packet_filter::find_next(const std::u16string& pattern, bool ignore_ascii_case) {
  find_step(pattern, ignore_ascii_case, true);
}

void frm_packet_filter::find_previous(const std::u16string& pattern, bool ignore_ascii_case) {
  find_step(pattern, ignore_ascii_case, false);
}

void frm_packet_filter::find_step(const std::u16string& pattern, bool ignore_ascii_case, bool forward) {
  if (busy_ || !rendered_) return;
  if (pattern.empty()) {
    match_.reset();
    tk_.set_find_status(u"");
    return;
  }
  if (!search_ || search_->pattern() != pattern || search_->ignores_case() != ignore_ascii_case) {
    // Counting runs through every page, which takes a while on a huge log.
    BusyPointer pointer(tk_);
    search_ = std::make_unique<PageSearch>(state_.pages, pattern, ignore_ascii_case);
    match_.reset();
  }
  // After paging away from the match, the search goes on from the page shown.
  if (match_ && match_->page != state_.pages.current) match_.reset();
  const std::int32_t page = state_.pages.current;
  match_ = forward ? search_->next(match_, page) : search_->previous(match_, page);
  if (!match_) {
    tk_.set_find_status(u"見つかりません");
    return;
  }
  if (match_->page != state_.pages.current) {
    state_.pages.current = match_->page;
    view_sub();
  }
  tk_.select_text(match_->at, match_->length);
  tk_.set_find_status(text_from_utf8(std::to_string(match_->number) + " / " + std::to_string(search_->total())));
}

void frm_packet_filter::export_view() {
  if (busy_ || !rendered_ || current_file_.empty()) return;
  BusyGuard guard(busy_);
  std::u16string suffix(u"-");
  suffix += kViewWords[static_cast<std::size_t>(rendered_view_)];
  const std::u16string target = with_suffix(current_file_, suffix);
  BusyPointer pointer(tk_);
  const std::string target_bytes = path_bytes(target);
  std::string reason = target_refusal(path_bytes(current_file_), target_bytes);
  std::unique_ptr<TargetFile> file;
  // The export is no more open than the log it shows, as a save.
  FileInfo log_info;
  const bool known = path_info(path_bytes(current_file_), true, log_info, nullptr) && log_info.kind != FileKind::missing;
  if (reason.empty()) file = TargetFile::create(target_bytes, create_output_file, reason, known ? log_info.mode : 0600u);
  bool ok = file != nullptr;
  std::u16string shown;
  for (std::int32_t p = 1; ok && p <= state_.pages.count; ++p) {
    shown.clear();
    append_page_display(shown, state_.pages, p);
    const std::string bytes = utf8_encode(shown);
    ok = file->out().write(bytes.data(), bytes.size());
    if (!ok) reason = file->out().error().empty() ? "write failed" : file->out().error();
  }
  if (ok) ok = file->commit(reason);
  if (ok) {
    tk_.message_box(shown_path(target) + u"を保存しました");
    return;
  }
  std::u16string t = u"保存できませんでした。\r\n";
  t += target;
  t += u"\r\n";
  t += reason_text(reason);
  tk_.message_box(t);
}

}  // namespace torv
