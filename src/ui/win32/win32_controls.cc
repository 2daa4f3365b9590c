// The Win32 window's controls, made from the form's layout table: their
// fonts at the window's DPI, where they go, the check boxes drawn here, and
// what a click on one does.
#include "ui/win32/win32_window.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "ui/win32/win32_text.h"

namespace torv::win32 {
namespace {

// Points at a DPI as the negative pixel height CreateFontW takes for a character height.
int font_height(double points, UINT dpi) { return -static_cast<int>(points * dpi / 72.0 + 0.5); }

HFONT make_font(const wchar_t* face, double points, UINT dpi, BYTE charset) {
  return CreateFontW(font_height(points, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// True when the font mapper gave the face asked for, not a stand-in.
bool has_face(HFONT font, const wchar_t* face) {
  // The mapper picks a real face when the font is selected into a device context, so the screen's
  // is borrowed for the question. The old font goes back before the context is released.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  wchar_t got[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, got);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return lstrcmpiW(got, face) == 0;
}

}  // namespace

// Can be called again, since it deletes the previous fonts first. Controls do not own their fonts
// and still hold the old handles until place_controls() sends them the new ones.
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
    // If this call fails, the substitute font the mapper gave stays in use, so control_font_ still
    // has a value.
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0, dpi_)) {
      DeleteObject(control_font_);
      control_font_ = CreateFontIndirectW(&m.lfMessageFont);
    }
  }
}

// Makes each control with zero size; place_controls() gives it position and font later. All are
// children of the main window, even those the table puts in a frame, so their clicks arrive at one
// place.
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
        // An owner-drawn button keeps no check state of its own, so the value lives in
        // check_values_ and draw_check() paints it.
        style |= BS_OWNERDRAW | WS_TABSTOP;
        break;
      case form::Kind::option_button:
        cls = L"BUTTON";
        // Not the automatic kind: the system does not move the mark on a click, select_option()
        // does. WS_GROUP on the first one starts the group that the arrow keys move through.
        style |= BS_RADIOBUTTON | WS_TABSTOP | (c.index == 0 ? WS_GROUP : 0);
        break;
      case form::Kind::text_box:
        cls = L"EDIT";
        style |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP;
        ex = WS_EX_CLIENTEDGE;
        break;
      // SS_NOTIFY makes a static control report clicks. Its click code has the same value as
      // BN_CLICKED, so on_command() handles it with the buttons.
      case form::Kind::status_line: style |= SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS | SS_NOPREFIX | SS_NOTIFY; break;
      case form::Kind::progress_bar: cls = PROGRESS_CLASSW; break;
    }
    // For a child window the menu argument is its id. Row k gets kFirstId + k, which on_command()
    // turns back into an index of placed_.
    HWND h = CreateWindowExW(ex, cls, caption.c_str(), style, 0, 0, 0, 0, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstId + k)), instance_, nullptr);
    placed_.push_back({&c, h});
    // Seven letters and one digit: "Command4" has '4' at position 7 and fills slot 4.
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
  add_tip(status_, L"");
  // Setting a maximum width is also what lets a tooltip show several lines; without it line breaks
  // are not honoured.
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, px(9000));
  create_find_bar();
}

void Win32Window::add_tip(HWND control, const wchar_t* text) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // The first flag says that uId is a window handle; the second lets the tooltip watch that
  // window's mouse messages itself, so the message loop need not relay them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Run after make_fonts(), this hands out the new fonts as well as the positions. The moves are
// collected and applied in one step, so the controls do not shift one by one.
void Win32Window::place_controls() {
  HDWP batch = BeginDeferWindowPos(static_cast<int>(placed_.size()));
  for (const Placed& p : placed_) {
    const form::Control& c = *p.control;
    int left = c.left, top = c.top;
    if (!c.parent.empty()) {
      // The table gives positions relative to the frame, but the controls are children of the main
      // window: a left of 100 in a frame at 500 becomes 600. One level is added, so a frame inside
      // a frame would need more.
      const form::Control* frame = form::find(c.parent);
      left += frame->left;
      top += frame->top;
    }
    if (batch) {
      // The call may return a different handle, which must be used from then on. Null means
      // failure and ends the batch, while the fonts are still sent.
      batch = DeferWindowPos(batch, p.hwnd, nullptr, px(left), px(top), px(c.width), px(c.height),
                             SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // FALSE skips a redraw per control; the invalidation at the end repaints the window once.
    SendMessageW(p.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.font == form::Font::pane ? pane_font_ : control_font_),
                 FALSE);
  }
  if (batch) EndDeferWindowPos(batch);
  place_find_bar();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Paints the whole box: background, square, tick, caption and focus frame. Objects selected into
// the context are put back before the end, as the context belongs to the caller.
void Win32Window::draw_check(int i, const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool enabled = !(item.itemState & ODS_DISABLED);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old_font = SelectObject(dc, control_font_);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // Sizes are given for 96 DPI and scaled with rounding: at 144 DPI the square of 13 becomes 20
  // and the gap of 4 becomes 6.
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
    // The corners are in thirteenths of the square. At 13 pixels they are (3,6), (5,9) and (10,3).
    POINT tick[3] = {{x + s * 3 / 13, y + s * 6 / 13}, {x + s * 5 / 13, y + s * 9 / 13}, {x + s * 10 / 13, y + s * 3 / 13}};
    Polyline(dc, tick, 3);
    // A pen cannot be deleted while it is selected, so the old one goes back first.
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
    // Measures with control_font_, which is still selected, so the width matches what DrawTextW
    // will draw.
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    std::size_t b = caption.find(L' ');
    if (size.cx > text.right - text.left && b != std::wstring::npos) {
      std::size_t e = caption.find_first_not_of(L' ', b);
      // The first run of blanks is replaced by the line break: "AB  CD" becomes "AB" and "CD".
      // Blanks at the very end leave nothing after the break.
      caption = caption.substr(0, b) + L"\r\n" + (e == std::wstring::npos ? L"" : caption.substr(e));
    }
    format |= DT_WORDBREAK;
  } else {
    // DT_VCENTER has an effect only together with DT_SINGLELINE.
    format |= DT_SINGLELINE | DT_VCENTER;
  }
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, format);
  if (item.itemState & ODS_FOCUS) {
    RECT f = text;
    // DT_CALCRECT draws nothing; it sets f to the extent of the text, so the focus frame surrounds
    // the caption and not the whole control.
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
  // Reached for a window that is not from the table, such as the tooltip.
  return nullptr;
}

void Win32Window::on_command(int id, int code) {
  // Owner-drawn and radio buttons report the second of two quick clicks as a double click. Taking
  // both codes keeps that click from being lost.
  if (code != BN_CLICKED && code != BN_DOUBLECLICKED) return;
  // The find bar gets the first look at the id; what it does not take is looked up in the table.
  if (on_find_command(id)) return;
  const std::size_t k = static_cast<std::size_t>(id - kFirstId);
  // A smaller id would wrap to a huge index in k, so both bounds are checked before placed_ is
  // read.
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
  // The mark is set on one option and cleared on the rest before the logic is told, so it sees the
  // new choice. Clicking the option already selected calls the logic again.
  for (int i = 0; i < kOptions; ++i) {
    SendMessageW(options_[i], BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  logic_->option1_click();
}

}  // namespace torv::win32
