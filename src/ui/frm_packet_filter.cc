#include "ui/frm_packet_filter.h"

#include <new>

#include "filter/filtered_save.h"
#include "filter/path_text.h"
#include "log/codec.h"
#include "log/file.h"
#include "render/pager.h"
#include "render/render_pass.h"
#include "ui/command_line.h"
#include "ui/busy_guards.h"
#include "ui/info_file.h"
#include "ui/path_bytes.h"
#include "ui/report_summary.h"
#include "ui/window_text.h"

namespace torv {
namespace {

// Paths reach the engine as the bytes the file system takes.
std::string path_bytes(const std::u16string& path) { return path_to_bytes(path); }

std::u16string text(std::string_view utf8) { return text_from_utf8(utf8); }

}  // namespace

frm_packet_filter::frm_packet_filter(Toolkit& toolkit, std::u16string program_folder, std::u16string command_line)
    : tk_(toolkit), program_folder_(std::move(program_folder)), command_line_(std::move(command_line)) {}

// Beside the program first (a build folder, an unpacked copy), then where an
// installation puts it, bin/../share/torv-packet-filter/, so an installed tree
// can be moved whole. When neither holds it, the message names the first place.
std::u16string frm_packet_filter::info_path() const {
  const std::u16string sep(1, kFolderSeparator);
  const std::u16string beside = program_folder_ + sep + u"info.txt";
  const std::u16string installed =
      program_folder_ + sep + u".." + sep + u"share" + sep + u"torv-packet-filter" + sep + u"info.txt";
  FileInfo here, there;
  if (path_info(path_bytes(beside), true, here, nullptr) && here.kind == FileKind::missing &&
      path_info(path_bytes(installed), true, there, nullptr) && there.kind == FileKind::regular) {
    return installed;
  }
  return beside;
}

void frm_packet_filter::load() {
  last_folder_ = program_folder_;
  tk_.set_caption(command::kVer, kVersionCaption);
  info(info_path());
  std::u16string path = command_line_path(command_line_);
  if (!path.empty()) open_path(path);
}

// The path becomes the current file before the pass, so that a failed open
// leaves the pane, the buttons and the file the save would read in agreement.
// Out of memory is the exception: the pass is given up and the window keeps
// the file and the pages it had.
void frm_packet_filter::open_path(const std::u16string& path) {
  if (busy_) return;
  const std::u16string file_before = current_file_, folder_before = last_folder_;
  current_file_ = path;
  last_folder_ = folder_of(path);
  if (!render_log(path) && out_of_memory_) {
    current_file_ = file_before;
    last_folder_ = folder_before;
  }
}

void frm_packet_filter::command4_click() {
  if (busy_) return;
  std::u16string path = tk_.open_file_dialog(last_folder_);
  if (path.empty()) return;
  // A dialog that could not return a name exactly (bytes that are not
  // UTF-8) gives U+FFFD in their place; that name would open another file,
  // or none.
  FileInfo there;
  if (path.find(u'\uFFFD') != std::u16string::npos &&
      !(path_info(path_bytes(path), true, there, nullptr) && there.kind != FileKind::missing)) {
    tk_.message_box(u"このファイル名はダイアログから正しく受け取れないため、開けません。\r\n" + shown_path(path) +
                    u"\r\nファイルをウィンドウにドロップするか、コマンドラインで指定してください。");
    return;
  }
  open_path(path);
}

void frm_packet_filter::open_dropped(const std::u16string& path) { open_path(path); }

void frm_packet_filter::command1_click() {
  if (!current_file_.empty()) render_log(current_file_);
}

void frm_packet_filter::option1_click() {
  if (!current_file_.empty()) render_log(current_file_);
}

void frm_packet_filter::command8_click() {
  int v = 1 - tk_.check_value(0);
  for (int i = 0; i < tk_.check_count(); ++i) {
    if (tk_.check_enabled(i) && tk_.check_visible(i)) tk_.set_check_value(i, v);
  }
}

void frm_packet_filter::command7_click() { info(info_path()); }

void frm_packet_filter::command3_click() {
  if (busy_) {
    exit_requested_ = true;
    stop_ = true;
    return;
  }
  tk_.end_program();
}

void frm_packet_filter::after_pass() {
  if (exit_requested_) tk_.end_program();
}

StretchOptions frm_packet_filter::pass_options() const {
  StretchOptions o;
  o.stop = &stop_;
  return o;
}

void frm_packet_filter::command5_click() {
  if (busy_ || !rendered_ || state_.pages.current <= 1) return;
  --state_.pages.current;
  view_sub();
}

void frm_packet_filter::command6_click() {
  if (busy_ || !rendered_ || state_.pages.current >= state_.pages.count) return;
  ++state_.pages.current;
  view_sub();
}

void frm_packet_filter::view_sub() {
  tk_.set_text(page_display(state_.pages));
  tk_.set_caption(command::kPrevious, previous_caption(state_.pages));
  tk_.set_enabled(command::kPrevious, previous_enabled(state_.pages));
  tk_.set_caption(command::kNext, next_caption(state_.pages));
  tk_.set_enabled(command::kNext, next_enabled(state_.pages));
}

void frm_packet_filter::info(const std::u16string& f) {
  auto data = read_whole_file(path_bytes(f));
  if (!data) {
    std::u16string t = u"ファイル \"";
    t += f;
    t += u"\" がありません。\r\n";
    tk_.set_text(t);
    return;
  }
  std::u16string t;
  const bool utf8 = is_valid_utf8(*data);
  for (auto line : split_text_lines(*data)) {
    t += utf8 ? text(line) : tk_.decode_cp932(line);
    t += u"\r\n";
  }
  tk_.set_text(t);
}

FilterSettings frm_packet_filter::settings() const {
  FilterSettings s;
  for (int i = 0; i < box::kCount && i < tk_.check_count(); ++i) {
    s.value[static_cast<std::size_t>(i)] = tk_.check_value(i);
  }
  return s;
}

View frm_packet_filter::selected_view() const {
  for (int i = 0; i < 4; ++i) {
    if (tk_.option_selected(i)) return static_cast<View>(i);
  }
  return View::chat;
}

void frm_packet_filter::report(const ProblemLog& problems, const PassReport& pass, std::u16string_view written_label) {
  report_ = pass;
  std::u16string line = report_summary(pass);
  status_details_ = report_details(pass, written_label);
  if (!problems.empty()) {
    StatusText t = problems_status(problems);
    line += u"　";
    line += t.line;
    status_details_ += u"\r\n";
    status_details_ += t.details;
  }
  tk_.set_status(line, status_details_);
}

bool frm_packet_filter::render_log(const std::u16string& path) {
  if (busy_) return false;
  bool ok = false;
  {
    BusyGuard guard(busy_);
    stop_ = false;
    tk_.set_text(u"処理中・・・お待ちください");
    PassLock lock(tk_);
    tk_.process_events();
    BusyPointer pointer(tk_);
    RenderState fresh;
    const View view = selected_view();
    RenderResult r;
    out_of_memory_ = false;
    try {
      r = render_log_pass(path, fresh);
    } catch (const std::bad_alloc&) {
      out_of_memory_ = true;
      fresh = RenderState{};
    }
    tk_.show_progress(0, 0);
    if (exit_requested_) {
      // Nothing more to show: the program ends.
    } else if (out_of_memory_) {
      if (rendered_) {
        view_sub();
      } else {
        tk_.set_text(u"");
      }
      tk_.message_box(u"メモリが足りないため、このファイルを表示できませんでした。\r\n" + shown_path(path));
    } else if (!r.ok) {
      // The pane says why; run filter and the views try again, but nothing
      // may save or page through a file other than the one the pane names.
      rendered_ = false;
      std::u16string t = shown_path(path);
      t += u"\r\n";
      t += u"このファイルを読めませんでした: ";
      t += reason_text(r.error);
      t += u"\r\n";
      tk_.set_text(t);
      tk_.set_enabled(command::kSave, false);
      tk_.set_enabled(command::kPrevious, false);
      tk_.set_enabled(command::kNext, false);
      tk_.set_enabled(command::kRunFilter, true);
      status_details_.clear();
      tk_.set_status(u"", u"");
    } else {
      state_ = std::move(fresh);
      rendered_ = true;
      rendered_view_ = view;
      search_.reset();
      match_.reset();
      view_sub();
      tk_.set_enabled(command::kRunFilter, true);
      tk_.set_enabled(command::kSave, true);
      report(r.problems, r.report, u"表示したパケット");
      ok = true;
    }
  }
  after_pass();
  return ok;
}

RenderResult frm_packet_filter::render_log_pass(const std::u16string& path, RenderState& st) {
  return torv::render_log(
      path_bytes(path), shown_path(path), selected_view(), settings(), st,
      [this](std::uint64_t done, std::uint64_t total) { tk_.show_progress(done, total); },
      LogReader::kDefaultMaxLineBytes, pass_options(), true);
}

void frm_packet_filter::command2_click() {
  if (busy_ || current_file_.empty() || !rendered_) return;
  {
    BusyGuard guard(busy_);
    stop_ = false;
    const std::u16string target = filtered_name(current_file_);
    BusyPointer pointer(tk_);
    tk_.set_text(u"保存中・・・お待ちください");
    PassLock lock(tk_);
    tk_.process_events();
    SaveResult r;
    try {
      r = save_filtered(
          path_bytes(current_file_), path_bytes(target), settings(), state_.own, create_output_file, pass_options(),
          LogReader::kDefaultMaxLineBytes,
          [this](std::uint64_t done, std::uint64_t total) { tk_.show_progress(done, total); }, true);
    } catch (const std::bad_alloc&) {  // the temporary file is gone, the target as it was
      r = SaveResult{};
      r.path = path_bytes(current_file_);
      r.fail("not enough memory");
    }
    tk_.show_progress(0, 0);
    if (!exit_requested_) {
      view_sub();
      if (r.ok) {
        tk_.message_box(shown_path(target) + u"を保存しました");
        report(r.problems, r.report, u"書き出したパケット");
      } else {
        std::u16string t = u"保存できませんでした。\r\n";
        t += shown_path(path_from_bytes(r.path));
        t += u"\r\n";
        t += reason_text(r.error);
        tk_.message_box(t);
      }
    }
  }
  after_pass();
}

}  // namespace torv
