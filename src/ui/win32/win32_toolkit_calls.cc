// What the window's logic asks of the Win32 window through the toolkit
// interface: texts, the boxes' values, dialogs, progress and the pass's
// state.
#include "ui/win32/win32_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

#include "ui/win32/win32_text.h"

namespace torv::win32 {

void Win32Window::set_text(const std::u16string& text) {
  // The edit control takes CR LF as its line break, as the pages have it.
  SetWindowTextW(text1_, w(text));
}

void Win32Window::set_caption(int n, const std::u16string& caption) { SetWindowTextW(commands_[n], w(caption)); }

// Records the wanted state even during a pass, when only the exit button is changed at once. For
// the others set_pass_running(false) applies the recorded value, so a call in mid-pass cannot
// enable a button too early.
void Win32Window::set_enabled(int n, bool enabled) {
  enabled_[n] = enabled;
  if (!pass_running_ || n == command::kExit) EnableWindow(commands_[n], enabled);
}

// Locks the form for a pass and restores it afterwards. pass_running_ changes first, as the
// shortcuts, the pane's menu and set_enabled() depend on it.
void Win32Window::set_pass_running(bool running) {
  pass_running_ = running;
  HWND exit = commands_[command::kExit];
  if (running) {
    // Disabling the focused control would leave the keys to nothing, or to
    // exit, where a held space or Return would end the program.
    if (GetFocus() && GetFocus() != exit) SetFocus(hwnd_);
  }
  for (const Placed& p : placed_) {
    if (p.hwnd == exit) continue;
    const form::Control& c = *p.control;
    bool on = c.enabled;
    // A button's state comes from enabled_, not from the layout. The eighth character of its name
    // must be its command number: a name such as Command3 gives index 3.
    if (c.kind == form::Kind::button) on = enabled_[c.name[7] - '0'];
    if (c.kind == form::Kind::check_box || c.kind == form::Kind::option_button || c.kind == form::Kind::button ||
        c.kind == form::Kind::text_box || c.kind == form::Kind::status_line) {
      EnableWindow(p.hwnd, running ? FALSE : on);
    }
  }
  for (HWND f : find_) EnableWindow(f, !running);
  // Undoes the move of the focus made at the start. If the user has since gone to the exit button,
  // the focus stays there.
  if (!running && GetFocus() == hwnd_) SetFocus(text1_);
}

int Win32Window::check_value(int i) const { return check_values_[i]; }

// The value lives in check_values_, not in the control, which the window draws itself on
// WM_DRAWITEM; without the invalidation the old mark would stay on the screen.
void Win32Window::set_check_value(int i, int v) {
  check_values_[i] = v;
  InvalidateRect(checks_[i], nullptr, TRUE);
}

bool Win32Window::check_enabled(int i) const { return IsWindowEnabled(checks_[i]) != FALSE; }
bool Win32Window::check_visible(int i) const { return check_visible_[i]; }

bool Win32Window::option_selected(int i) const {
  return SendMessageW(options_[i], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// SetCursor acts at once but lasts only until the next mouse move; busy_cursor_ lets handle() keep
// the hourglass after that.
void Win32Window::set_busy_pointer(bool busy) {
  busy_cursor_ = busy;
  SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void Win32Window::process_events() { pump(); }

void Win32Window::message_box(const std::u16string& text) { MessageBoxW(hwnd_, w(text), title().c_str(), MB_OK); }

std::u16string Win32Window::open_file_dialog(const std::u16string& initial_folder) {
  // Long paths must fit, or the dialog fails as if cancelled.
  std::vector<wchar_t> file(32768, L'\0');
  std::vector<wchar_t> file_title(256, L'\0');
  // Pairs of a label and a pattern, each ended by a null. The list must end with two: the last one
  // written here and the literal's own.
  static const wchar_t filter[] = L"テキストファイル(*.txt)\0*.txt\0すべてのファイル(*.*)\0*.*\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd_;
  ofn.hInstance = instance_;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrFileTitle = file_title.data();
  ofn.nMaxFileTitle = static_cast<DWORD>(file_title.size());
  ofn.lpstrInitialDir = initial_folder.empty() ? nullptr : w(initial_folder);
  ofn.lpstrTitle = L"ファイルを開く";
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  // Cancelling and failing both give an empty path.
  if (!GetOpenFileNameW(&ofn)) return {};
  return u(file.data(), wcsnlen(file.data(), file.size()));
}

// Renews the line, its tooltip and, if it has been made, the details box. details_ is kept because
// show_details() needs it later.
void Win32Window::set_status(const std::u16string& line, const std::u16string& details) {
  SetWindowTextW(status_, w(line));
  details_ = std::wstring(details.begin(), details.end());
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(status_);
  tool.lpszText = details_.data();
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  if (details_box_) SetDlgItemTextW(details_box_, 1, details_.c_str());
}

// A total of 0 hides the bar and returns without handling messages. Otherwise messages are
// dispatched before the return, so the caller must be ready for the window to be closed during the
// call.
void Win32Window::show_progress(std::uint64_t done, std::uint64_t total) {
  if (total == 0) {
    ShowWindow(progress_, SW_HIDE);
    return;
  }
  ShowWindow(progress_, SW_SHOWNA);
  // Scales to kProgressSteps: 3 of 8 gives 375. A done at or beyond the total is held at 1000.
  SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(done >= total ? kProgressSteps : done * kProgressSteps / total),
               0);
  // Repaints, and lets exit and the close box through.
  pump();
}

// DestroyWindow sends its messages before it returns: WM_DESTROY posts the quit message and
// WM_NCDESTROY clears hwnd_. The flag makes a second or nested call do nothing.
void Win32Window::end_program() {
  if (quitting_) return;
  quitting_ = true;
  DestroyWindow(hwnd_);
}

// The first conversion call only measures, the second fills. Because the byte count is passed, no
// null is added: one ASCII byte and one two-byte character give 2 units. Empty input returns
// early, as the call rejects a length of 0.
std::u16string Win32Window::decode_cp932(std::string_view bytes) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring t(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), t.data(), n);
  return u(t.data(), t.size());
}

}  // namespace torv::win32
