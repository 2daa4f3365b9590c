// Everything the window's logic asks of the screen. Abstract so the logic
// runs headless, in tests and on the command line; the Qt window is one
// implementation. Buttons are numbered as Command1..Command8; the layout of
// every control is in form_layout.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace torv {

// The push buttons by their CommandN numbers.
namespace command {
constexpr int kRunFilter = 1;
constexpr int kSave = 2;
constexpr int kExit = 3;
constexpr int kOpen = 4;
constexpr int kPrevious = 5;
constexpr int kNext = 6;
constexpr int kVer = 7;
constexpr int kAll = 8;
}  // namespace command

struct Toolkit {
  virtual ~Toolkit() = default;

  // Text1: shows exactly this text, replacing what it showed.
  virtual void set_text(const std::u16string& text) = 0;
  virtual void set_caption(int command, const std::u16string& caption) = 0;
  virtual void set_enabled(int command, bool enabled) = 0;

  // Check1(i): 0, 1 or 2. Enabled and visible are the layout's flags.
  virtual int check_value(int index) const = 0;
  virtual void set_check_value(int index, int value) = 0;
  virtual bool check_enabled(int index) const = 0;
  virtual bool check_visible(int index) const = 0;
  virtual int check_count() const = 0;
  // Option1(i): exactly one is selected.
  virtual bool option_selected(int index) const = 0;

  // Busy pointer over the whole application, or the default pointer.
  virtual void set_busy_pointer(bool busy) = 0;
  // One pass of pending events, so a text just set is visible.
  virtual void process_events() = 0;
  // Modal, OK only, no icon, the program's title as caption.
  virtual void message_box(const std::u16string& text) = 0;
  // The chosen path, or empty when cancelled.
  virtual std::u16string open_file_dialog(const std::u16string& initial_folder) = 0;
  // A line outside the pages for what the reader could not read: one line,
  // elided where it does not fit; details is the whole list, shown in a
  // tooltip and in a scrollable read-only box when the line is clicked.
  virtual void set_status(const std::u16string& line, const std::u16string& details) = 0;
  // Progress of a long pass; total 0 hides it. Handles pending events, so
  // exit and the close box work during the pass.
  virtual void show_progress(std::uint64_t done, std::uint64_t total) = 0;
  // While a pass runs every control but exit (Command3) and the close box is
  // disabled, so input on them is dropped. Buttons enabled or disabled
  // meanwhile take that state when the pass ends.
  virtual void set_pass_running(bool running) = 0;
  virtual void end_program() = 0;
  // Text of a file that is not UTF-8, read as Shift-JIS (CP932).
  virtual std::u16string decode_cp932(std::string_view bytes) = 0;

  // The find bar over the text pane: shown with its field focused, or hidden.
  virtual void show_find_bar(bool shown) = 0;
  // What the find bar says beside its field ("3 / 12", or that nothing was found).
  virtual void set_find_status(const std::u16string& text) = 0;
  // Selects code units [at, at + length) of the text Text1 was given and
  // scrolls them into view.
  virtual void select_text(std::size_t at, std::size_t length) = 0;
};

}  // namespace torv
