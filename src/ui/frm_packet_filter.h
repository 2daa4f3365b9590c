// The window's state and commands, written against the toolkit interface
// only, so all of it runs headless.
//
// Names kept from the original form, so that its description still reads
// against the code:
//   frm_packet_filter    the main window (a form named with the frm_ prefix)
//   commandN_click       the click on push button CommandN (numbers in toolkit.h)
//   get_svid / post_svid look a character id up in the directory / enter it
//                        (render/directory.h)
//   dpname               the own name as the views show it, possibly masked
//                        (render/render_state.h)
//   get_integer          reads a signed 16-bit field; get_dword a signed
//                        32-bit one (log/field_cursor.h)
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "filter/filter_settings.h"
#include "render/page_search.h"
#include "render/render_pass.h"
#include "render/render_state.h"
#include "torv_version.h"
#include "ui/toolkit.h"

namespace torv {

constexpr char16_t kFolderSeparator =
#ifdef _WIN32
    u'\\';
#else
    u'/';
#endif

class frm_packet_filter {
 public:
  // program_folder without its final separator; command_line as one text.
  frm_packet_filter(Toolkit& toolkit, std::u16string program_folder, std::u16string command_line);

  void load();            // start-up
  void command4_click();  // open
  void command1_click();  // run filter
  void option1_click();   // switch view
  void command8_click();  // ALL
  void command7_click();  // ver
  // Exit; during a pass it stops the pass and ends the program once the
  // pass has let go of its files. The window's close box does the same.
  void command3_click();
  void command2_click();  // save
  void command5_click();  // previous page
  void command6_click();  // next page
  // A log dropped onto the window opens as if chosen in the dialog.
  void open_dropped(const std::u16string& path);

  void view_sub();
  void info(const std::u16string& f);

  // The find bar: Ctrl+F opens it; Enter and F3 find the next match, Shift
  // with them the previous one, across all pages of the view as shown.
  void find_open();
  void find_close();
  void find_next(const std::u16string& pattern, bool ignore_ascii_case);
  void find_previous(const std::u16string& pattern, bool ignore_ascii_case);
  // Ctrl+E and the text pane's menu: every page of the view as shown, to
  // the log's name with -VIEW where a save puts -filtered.
  void export_view();
  // What the last render or save did, with the reader's problems: the text
  // of the status line's box.
  const std::u16string& status_details() const { return status_details_; }
  const PassReport& last_report() const { return report_; }

  const std::u16string& current_file() const { return current_file_; }
  const std::u16string& last_folder() const { return last_folder_; }
  const RenderState& render_state() const { return state_; }
  bool busy() const { return busy_; }
  // Set by exit during a pass; the pass ends at its next report.
  bool stop_requested() const { return stop_.load(); }
  // The current file was rendered by the last pass, so saving and paging act on what the pane shows.
  bool rendered() const { return rendered_; }

  static constexpr char16_t kVersionCaption[] = u"Torv Packet Filter " TORV_VERSION;

 private:
  bool render_log(const std::u16string& path);
  RenderResult render_log_pass(const std::u16string& path, RenderState& st);
  void open_path(const std::u16string& path);
  FilterSettings settings() const;
  View selected_view() const;
  void report(const ProblemLog& problems, const PassReport& pass, std::u16string_view written_label);
  void find_step(const std::u16string& pattern, bool ignore_ascii_case, bool forward);
  void after_pass();
  StretchOptions pass_options() const;
  std::u16string info_path() const;

  Toolkit& tk_;
  std::u16string program_folder_;
  std::u16string command_line_;
  std::u16string current_file_;
  std::u16string last_folder_;
  RenderState state_;
  bool busy_ = false;
  bool rendered_ = false;  // state_ holds the pages of a render of current_file_
  bool out_of_memory_ = false;  // the last render pass ran out of it
  View rendered_view_ = View::chat;
  std::unique_ptr<PageSearch> search_;
  std::optional<PageMatch> match_;
  PassReport report_;
  std::u16string status_details_;
  bool exit_requested_ = false;
  std::atomic<bool> stop_{false};
};

}  // namespace torv
