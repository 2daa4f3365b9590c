#include "ui/win32/win32_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "log/temporary_files.h"

namespace torv::win32 {
namespace {

constexpr int kFirstId = 1000;
constexpr int kProgressSteps = 1000;

const wchar_t* w(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
std::wstring w(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
std::u16string u(const wchar_t* s, std::size_t n) { return std::u16string(reinterpret_cast<const char16_t*>(s), n); }

const std::wstring& title() {
  static const std::wstring t = w(form::kWindow.caption);
  return t;
}

// Points at a DPI as the negative pixel height CreateFontW takes for a character height.
int font_height(double points, UINT dpi) { return -static_cast<int>(points * dpi / 72.0 + 0.5); }

HFONT make_font(const wchar_t* face, double points, UINT dpi, BYTE charset) {
  return CreateFontW(font_height(points, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// True when the font mapper gave the face asked for, not a stand-in.
bool has_face(HFONT font, const wchar_t* face) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  wchar_t got[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, got);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return lstrcmpiW(got, face) == 0;
}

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

Win32Window::Win32Window(HINSTANCE instance, std::u16string program_folder, std::u16string command_line)
    : instance_(instance),
      logic_(std::make_unique<frm_packet_filter>(*this, std::move(program_folder), std::move(command_line))) {}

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
  dpi_ = window_dpi(nullptr);
  RECT r{0, 0, px(form::kWindow.width), px(form::kWindow.height)};
  AdjustWindowRectExForDpi(&r, style, FALSE, 0, dpi_);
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

void Win32Window::make_fonts() {
  if (control_font_) DeleteObject(control_font_);
  if (pane_font_) DeleteObject(pane_font_);
  const std::wstring pane_face = w(form::kPaneFont.family);
  pane_font_ = make_font(pane_face.c_str(), form::kPaneFont.points, dpi_,
                         form::kPaneFont.shift_jis ? SHIFTJIS_CHARSET : DEFAULT_CHARSET);
  control_font_ = make_font(L"MS UI Gothic", 9.0, dpi_, SHIFTJIS_CHARSET);
  if (!has_face(control_font_, L"MS UI Gothic")) {
    // A system without the Japanese fonts: the system's message font, which
    // links to a Japanese face for the glyphs it lacks.
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0, dpi_)) {
      DeleteObject(control_font_);
      control_font_ = CreateFontIndirectW(&m.lfMessageFont);
    }
  }
}

void Win32Window::create_controls() {
  const auto controls = form::controls();
  for (std::size_t k = 0; k < controls.size(); ++k) {
    const form::Control& c = controls[k];
    const std::wstring caption = w(c.caption);
    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | (c.visible ? WS_VISIBLE : 0) | (c.enabled ? 0 : WS_DISABLED);
    DWORD ex = 0;
    switch (c.kind) {
      case form::Kind::rectangle: style |= SS_BLACKFRAME; break;
      case form::Kind::label: style |= SS_LEFT | SS_NOPREFIX; break;
      case form::Kind::button: cls = L"BUTTON"; style |= BS_PUSHBUTTON | WS_TABSTOP; break;
      case form::Kind::frame: cls = L"BUTTON"; style |= BS_GROUPBOX; break;
      case form::Kind::check_box:
        // Drawn here: a themed three-state box shows value 2 as a square or a
        // dash, where the form wants a grey tick.
        cls = L"BUTTON";
        style |= BS_OWNERDRAW | WS_TABSTOP;
        break;
      case form::Kind::option_button:
        cls = L"BUTTON";
        style |= BS_RADIOBUTTON | WS_TABSTOP | (c.index == 0 ? WS_GROUP : 0);
        break;
      case form::Kind::text_box:
        cls = L"EDIT";
        style |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP;
        ex = WS_EX_CLIENTEDGE;
        break;
      case form::Kind::status_line: style |= SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS | SS_NOPREFIX | SS_NOTIFY; break;
      case form::Kind::progress_bar: cls = PROGRESS_CLASSW; break;
    }
    HWND h = CreateWindowExW(ex, cls, caption.c_str(), style, 0, 0, 0, 0, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstId + k)), instance_, nullptr);
    placed_.push_back({&c, h});
    if (c.name.starts_with("Command") && c.name.size() == 8) {
      commands_[c.name[7] - '0'] = h;
      enabled_[c.name[7] - '0'] = c.enabled;
    }
    switch (c.kind) {
      case form::Kind::check_box:
        checks_[c.index] = h;
        check_values_[c.index] = c.value;
        check_visible_[c.index] = c.visible;
        break;
      case form::Kind::option_button:
        options_[c.index] = h;
        SendMessageW(h, BM_SETCHECK, c.value ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
      case form::Kind::text_box:
        text1_ = h;
        // Any page fits: the default limit is 32767 characters.
        SendMessageW(h, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
        SetWindowSubclass(h, pane_proc, 1, reinterpret_cast<DWORD_PTR>(this));
        break;
      case form::Kind::status_line: status_ = h; break;
      case form::Kind::progress_bar:
        progress_ = h;
        SendMessageW(h, PBM_SETRANGE32, 0, kProgressSteps);
        break;
      default: break;
    }
  }
  pane_brush_ = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  // The whole status line shows as a tooltip; a click opens it in a box.
  tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance_, nullptr);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(status_);
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, px(9000));
  create_find_bar();
}

void Win32Window::place_controls() {
  HDWP batch = BeginDeferWindowPos(static_cast<int>(placed_.size()));
  for (const Placed& p : placed_) {
    const form::Control& c = *p.control;
    int left = c.left, top = c.top;
    if (!c.parent.empty()) {
      const form::Control* frame = form::find(c.parent);
      left += frame->left;
      top += frame->top;
    }
    if (batch) {
      batch = DeferWindowPos(batch, p.hwnd, nullptr, px(left), px(top), px(c.width), px(c.height),
                             SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SendMessageW(p.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.font == form::Font::pane ? pane_font_ : control_font_),
                 FALSE);
  }
  if (batch) EndDeferWindowPos(batch);
  place_find_bar();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(pane_brush_);
      }
      break;
    case WM_SETCURSOR:
      if (busy_cursor_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_DPICHANGED: {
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
      UINT n = DragQueryFileW(drop, 0, nullptr, 0);
      std::vector<wchar_t> path(n + 1);
      DragQueryFileW(drop, 0, path.data(), n + 1);
      DragFinish(drop);
      if (n) logic_->open_dropped(u(path.data(), n));
      return 0;
    }
    case WM_CLOSE:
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
      hwnd_ = nullptr;
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

void Win32Window::draw_check(int i, const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool enabled = !(item.itemState & ODS_DISABLED);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old_font = SelectObject(dc, control_font_);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int box = MulDiv(13, static_cast<int>(dpi_), 96);
  const int gap = MulDiv(4, static_cast<int>(dpi_), 96);
  const bool tall = placed_control(checks_[i])->wraps;
  // One line is centred; a box of two lines has its square by the first.
  const int line_top = tall ? r.top : r.top + (r.bottom - r.top - tm.tmHeight) / 2;
  RECT sq{r.left, line_top + (tm.tmHeight - box) / 2, r.left + box, line_top + (tm.tmHeight - box) / 2 + box};
  FillRect(dc, &sq, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  DrawEdge(dc, &sq, EDGE_SUNKEN, BF_RECT);
  const int v = check_values_[i];
  if (v != 0) {
    // The tick: black when on, grey for value 2 and in a disabled box.
    const int t = std::max(1, MulDiv(2, static_cast<int>(dpi_), 96));
    HPEN pen = CreatePen(PS_SOLID, t, GetSysColor(v == 2 || !enabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    const int x = sq.left, y = sq.top, s = box;
    POINT tick[3] = {{x + s * 3 / 13, y + s * 6 / 13}, {x + s * 5 / 13, y + s * 9 / 13}, {x + s * 10 / 13, y + s * 3 / 13}};
    Polyline(dc, tick, 3);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
  }
  RECT text = r;
  text.left = sq.right + gap;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  std::wstring caption = w(placed_control(checks_[i])->caption);
  UINT format = DT_LEFT | DT_NOPREFIX;
  if (tall) {
    // A caption with blanks that does not fit one line breaks at its blanks.
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    std::size_t b = caption.find(L' ');
    if (size.cx > text.right - text.left && b != std::wstring::npos) {
      std::size_t e = caption.find_first_not_of(L' ', b);
      caption = caption.substr(0, b) + L"\r\n" + (e == std::wstring::npos ? L"" : caption.substr(e));
    }
    format |= DT_WORDBREAK;
  } else {
    format |= DT_SINGLELINE | DT_VCENTER;
  }
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, format);
  if (item.itemState & ODS_FOCUS) {
    RECT f = text;
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &f, format | DT_CALCRECT);
    InflateRect(&f, 1, 1);
    DrawFocusRect(dc, &f);
  }
  SelectObject(dc, old_font);
}

const form::Control* Win32Window::placed_control(HWND h) const {
  for (const Placed& p : placed_) {
    if (p.hwnd == h) return p.control;
  }
  return nullptr;
}

void Win32Window::on_command(int id, int code) {
  if (code != BN_CLICKED && code != BN_DOUBLECLICKED) return;
  if (on_find_command(id)) return;
  const std::size_t k = static_cast<std::size_t>(id - kFirstId);
  if (id < kFirstId || k >= placed_.size()) return;
  const form::Control& c = *placed_[k].control;
  if (c.kind == form::Kind::status_line) return show_details();
  if (c.kind == form::Kind::check_box) return click_check(c.index);
  if (c.kind == form::Kind::option_button) return select_option(c.index);
  if (c.kind != form::Kind::button) return;
  switch (c.name[7] - '0') {
    case command::kRunFilter: logic_->command1_click(); break;
    case command::kSave: logic_->command2_click(); break;
    case command::kExit: logic_->command3_click(); break;
    case command::kOpen: logic_->command4_click(); break;
    case command::kPrevious: logic_->command5_click(); break;
    case command::kNext: logic_->command6_click(); break;
    case command::kVer: logic_->command7_click(); break;
    case command::kAll: logic_->command8_click(); break;
    default: break;
  }
}

// A click toggles between off and on; only the program sets grey.
void Win32Window::click_check(int index) { set_check_value(index, check_value(index) == 1 ? 0 : 1); }

void Win32Window::select_option(int index) {
  for (int i = 0; i < kOptions; ++i) {
    SendMessageW(options_[i], BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  logic_->option1_click();
}

int Win32Window::run() {
  MSG m;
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
      return;
    }
    // Every control but exit is disabled during a pass, so what reaches
    // them is dropped by the system.
    if (IsDialogMessageW(hwnd_, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

void Win32Window::set_text(const std::u16string& text) {
  // The edit control takes CR LF as its line break, as the pages have it.
  SetWindowTextW(text1_, w(text));
}

void Win32Window::set_caption(int n, const std::u16string& caption) { SetWindowTextW(commands_[n], w(caption)); }

void Win32Window::set_enabled(int n, bool enabled) {
  enabled_[n] = enabled;
  if (!pass_running_ || n == command::kExit) EnableWindow(commands_[n], enabled);
}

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
    if (c.kind == form::Kind::button) on = enabled_[c.name[7] - '0'];
    if (c.kind == form::Kind::check_box || c.kind == form::Kind::option_button || c.kind == form::Kind::button ||
        c.kind == form::Kind::text_box || c.kind == form::Kind::status_line) {
      EnableWindow(p.hwnd, running ? FALSE : on);
    }
  }
  for (HWND f : find_) EnableWindow(f, !running);
  if (!running && GetFocus() == hwnd_) SetFocus(text1_);
}

int Win32Window::check_value(int i) const { return check_values_[i]; }

void Win32Window::set_check_value(int i, int v) {
  check_values_[i] = v;
  InvalidateRect(checks_[i], nullptr, TRUE);
}

bool Win32Window::check_enabled(int i) const { return IsWindowEnabled(checks_[i]) != FALSE; }
bool Win32Window::check_visible(int i) const { return check_visible_[i]; }

bool Win32Window::option_selected(int i) const {
  return SendMessageW(options_[i], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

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
  if (!GetOpenFileNameW(&ofn)) return {};
  return u(file.data(), wcsnlen(file.data(), file.size()));
}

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

void Win32Window::show_progress(std::uint64_t done, std::uint64_t total) {
  if (total == 0) {
    ShowWindow(progress_, SW_HIDE);
    return;
  }
  ShowWindow(progress_, SW_SHOWNA);
  SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(done >= total ? kProgressSteps : done * kProgressSteps / total),
               0);
  // Repaints, and lets exit and the close box through.
  pump();
}

void Win32Window::end_program() {
  if (quitting_) return;
  quitting_ = true;
  DestroyWindow(hwnd_);
}

std::u16string Win32Window::decode_cp932(std::string_view bytes) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring t(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), t.data(), n);
  return u(t.data(), t.size());
}

}  // namespace torv::win32
