// The Win32 window: one implementation of the toolkit interface, built from
// the form's layout table with native controls, laid out at the window's DPI
// and laid out again when it moves to a screen of another DPI.
#pragma once

#include <windows.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ui/form_layout.h"
#include "ui/frm_packet_filter.h"
#include "ui/toolkit.h"

namespace torv::win32 {

// The window class; the test driver finds the window by it and its title.
inline constexpr wchar_t kWindowClass[] = L"TorvPacketFilterWindow";

class Win32Window final : public Toolkit {
 public:
  Win32Window(HINSTANCE instance, std::u16string program_folder, std::u16string command_line);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the window and its controls and shows it; false if it could not.
  bool create(int show);
  frm_packet_filter& logic() { return *logic_; }
  // The message loop, until the window is closed; the program's exit code.
  int run();

  // Toolkit
  void set_text(const std::u16string& text) override;
  void set_caption(int command, const std::u16string& caption) override;
  void set_enabled(int command, bool enabled) override;
  int check_value(int index) const override;
  void set_check_value(int index, int value) override;
  bool check_enabled(int index) const override;
  bool check_visible(int index) const override;
  int check_count() const override { return kChecks; }
  bool option_selected(int index) const override;
  void set_busy_pointer(bool busy) override;
  void process_events() override;
  void message_box(const std::u16string& text) override;
  std::u16string open_file_dialog(const std::u16string& initial_folder) override;
  void set_status(const std::u16string& line, const std::u16string& details) override;
  void show_progress(std::uint64_t done, std::uint64_t total) override;
  void set_pass_running(bool running) override;
  void end_program() override;
  std::u16string decode_cp932(std::string_view bytes) override;
  void show_find_bar(bool shown) override;
  void set_find_status(const std::u16string& text) override;
  void select_text(std::size_t at, std::size_t length) override;

 private:
  static constexpr int kChecks = box::kCount;
  static constexpr int kOptions = 4;
  // The form's controls' ids follow each other from this one.
  static constexpr int kFirstId = 1000;
  static constexpr int kProgressSteps = 1000;
  struct Placed {
    const form::Control* control;
    HWND hwnd;
  };

  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  void create_controls();
  // Shows text as the tooltip of control.
  void add_tip(HWND control, const wchar_t* text);
  void make_fonts();
  void place_controls();
  int px(int twips) const { return MulDiv(twips, static_cast<int>(dpi_), 1440); }
  void on_command(int id, int code);
  void draw_check(int index, const DRAWITEMSTRUCT& item);
  const form::Control* placed_control(HWND h) const;
  void click_check(int index);
  void select_option(int index);
  // Dispatches what is queued.
  void pump();
  // The window's own keys (find, export) before the focused control sees them.
  bool shortcut(const MSG& m);
  void show_details();
  void create_find_bar();
  void place_find_bar();
  void find(bool forward);
  bool on_find_command(int id);
  void pane_menu(int x, int y);
  static LRESULT CALLBACK pane_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);

  HINSTANCE instance_;
  std::unique_ptr<frm_packet_filter> logic_;
  HWND hwnd_ = nullptr;
  UINT dpi_ = 96;
  HFONT control_font_ = nullptr;
  HFONT pane_font_ = nullptr;
  HBRUSH pane_brush_ = nullptr;
  std::vector<Placed> placed_;
  HWND commands_[9] = {};
  HWND checks_[kChecks] = {};
  int check_values_[kChecks] = {};
  bool check_visible_[kChecks] = {};
  HWND options_[kOptions] = {};
  HWND text1_ = nullptr;
  HWND status_ = nullptr;
  HWND progress_ = nullptr;
  HWND tooltip_ = nullptr;
  std::wstring details_;
  HWND details_box_ = nullptr;
  // The find bar: label, field, previous, next, case option, status, close.
  HWND find_[7] = {};
  bool find_shown_ = false;
  bool enabled_[9] = {};  // what the buttons are to be once a pass ends
  bool pass_running_ = false;
  bool busy_cursor_ = false;
  bool quitting_ = false;
};

}  // namespace torv::win32
