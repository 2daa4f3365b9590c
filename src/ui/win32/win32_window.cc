/*
 * Builds the main window, keeps it fitted to its screen's DPI and moves messages to where they are
 * handled. create() must come first; run() then loops until the quit message, while pump() empties
 * the queue for work that holds the thread, such as a pass. window_proc() finds the object behind
 * a window handle and hands over to handle(), which passes commands to on_command() and dropped
 * files and close requests to logic_. hwnd_ also tells whether the window is alive: it is null
 * during creation and again after destruction.
 */
#include "ui/win32/win32_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "log/temporary_files.h"
#include "ui/win32/win32_text.h"

namespace torv::win32 {
namespace {

// Without a window, as in create() before there is one, the screen's own DPI is used, and 96 if
// that cannot be had either.
UINT window_dpi(HWND hwnd) {
  UINT dpi = hwnd ? GetDpiForWindow(hwnd) : 0;
  if (dpi == 0) {
    HDC dc = GetDC(nullptr);
    dpi = static_cast<UINT>(GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(nullptr, dc);
  }
  return dpi ? dpi : 96;
}

}  // namespace

// logic_ is declared before the window's handles and so is built before they get their initial
// values. Its constructor may keep the reference to this object but must not use the window
// through it.
Win32Window::Win32Window(HINSTANCE instance, std::u16string program_folder, std::u16string command_line)
    : instance_(instance),
      logic_(std::make_unique<frm_packet_filter>(*this, std::move(program_folder), std::move(command_line))) {}

// The window goes first, because its controls use the fonts and the brush until they are
// destroyed. After a normal close hwnd_ is already null and only these objects are left to free.
Win32Window::~Win32Window() {
  if (hwnd_) DestroyWindow(hwnd_);
  hwnd_ = nullptr;
  if (control_font_) DeleteObject(control_font_);
  if (pane_font_) DeleteObject(pane_font_);
  if (pane_brush_) DeleteObject(pane_brush_);
}

bool Win32Window::create(int show) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance_;
  wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&wc)) return false;

  // The layout gives the client area; the frame lies outside it. The window
  // is a fixed form: it keeps its size.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // px() scales by dpi_, so it must be set before anything is measured. At 96 DPI 1440 twips are
  // 96 pixels, at 144 DPI they are 144.
  dpi_ = window_dpi(nullptr);
  RECT r{0, 0, px(form::kWindow.width), px(form::kWindow.height)};
  AdjustWindowRectExForDpi(&r, style, FALSE, 0, dpi_);
  // The last argument hands this object to window_proc(), which stores it when WM_NCCREATE
  // arrives.
  hwnd_ = CreateWindowExW(0, kWindowClass, title().c_str(), style, px(form::kWindow.left), px(form::kWindow.top),
                          r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance_, this);
  if (!hwnd_) return false;
  // The window may have opened on a screen of another DPI than the system's.
  UINT actual = window_dpi(hwnd_);
  if (actual != dpi_) {
    dpi_ = actual;
    RECT a{0, 0, px(form::kWindow.width), px(form::kWindow.height)};
    AdjustWindowRectExForDpi(&a, style, FALSE, 0, dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, a.right - a.left, a.bottom - a.top, SWP_NOMOVE | SWP_NOZORDER);
  }
  make_fonts();
  create_controls();
  place_controls();
  DragAcceptFiles(hwnd_, TRUE);
  ShowWindow(hwnd_, show);
  UpdateWindow(hwnd_);
  return true;
}

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // During CreateWindowExW hwnd_ is not assigned yet, so even WM_CREATE gets the default
  // treatment; that is why create() makes the controls after the call and not in a handler.
  if (!self || !self->hwnd_) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->handle(msg, wp, lp);
}

LRESULT Win32Window::handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      on_command(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      for (int i = 0; i < kChecks; ++i) {
        if (item->hwndItem == checks_[i]) {
          draw_check(i, *item);
          return TRUE;
        }
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
      // The read-only pane keeps the colours of text to read, not of a disabled box.
      if (reinterpret_cast<HWND>(lp) == text1_) {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // This colours the ground behind the letters, while the returned brush fills the rest of
        // the pane; both are needed for an even surface.
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(pane_brush_);
      }
      break;
    case WM_SETCURSOR:
      if (busy_cursor_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        // TRUE ends the processing here; otherwise the control under the mouse would set its own
        // pointer.
        return TRUE;
      }
      break;
    case WM_DPICHANGED: {
      // Must precede the layout, which scales by dpi_. The rectangle that comes with the message
      // is the system's proposal for the new size and place.
      dpi_ = HIWORD(wp);
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      make_fonts();
      place_controls();
      return 0;
    }
    case WM_DROPFILES: {
      HDROP drop = reinterpret_cast<HDROP>(wp);
      // Only the first of several dropped files is taken. The count leaves out the terminating
      // null, so the buffer has one unit more.
      UINT n = DragQueryFileW(drop, 0, nullptr, 0);
      std::vector<wchar_t> path(n + 1);
      DragQueryFileW(drop, 0, path.data(), n + 1);
      DragFinish(drop);
      if (n) logic_->open_dropped(u(path.data(), n));
      return 0;
    }
    case WM_CLOSE:
      // The default handling would destroy the window at once; this leaves the decision to the
      // logic, just like its own command.
      logic_->command3_click();
      return 0;
    case WM_ENDSESSION:
      // Windows is shutting down or the user logs off: no save's temporary file stays behind.
      if (wp) remove_temporary_files();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      // From here on window_proc() no longer calls handle(), and the destructor does not destroy
      // the window a second time.
      hwnd_ = nullptr;
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

int Win32Window::run() {
  MSG m;
  // The result is 0 for WM_QUIT and -1 for an error; both end the loop.
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (shortcut(m)) continue;
    if (IsDialogMessageW(hwnd_, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return static_cast<int>(m.wParam);
}

void Win32Window::pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // Seen again by the main loop once the pass has ended.
      PostQuitMessage(static_cast<int>(m.wParam));
      // Going on would fetch the quit message just posted again and again, and the loop would
      // never end.
      return;
    }
    // Every control but exit is disabled during a pass, so what reaches
    // them is dropped by the system.
    if (IsDialogMessageW(hwnd_, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

}  // namespace torv::win32
