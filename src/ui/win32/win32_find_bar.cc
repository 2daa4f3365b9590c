// The Win32 window's additions beyond the form: the find bar over the text
// pane, the pane's menu, the window's keys, and the box with the status
// line's whole text.
#include "ui/win32/win32_window.h"

#include <commctrl.h>

#include "ui/win32/win32_text.h"

namespace torv::win32 {
namespace {

// The order is shared: a part's value is its index in kWidths, in the table of create_find_bar()
// and in find_, and its control id is kFindId plus that value. A new part needs a place in each of
// them, and kParts must stay equal to the seven entries of find_.
enum FindPart { kLabel, kField, kPrevious, kNext, kCase, kStatus, kClose, kParts };
constexpr int kFindId = 900;
// Height of the bar and the widths of its parts, in twips.
constexpr int kBarHeight = 330;
// These follow FindPart. Their sum is 8625 twips; the close button's place does not follow from
// it, as place_find_bar() sets that button against the pane's right edge.
constexpr int kWidths[kParts] = {600, 3000, 375, 375, 2400, 1500, 375};

// Counting starts at 1 because TrackPopupMenu returns 0 when the menu is dismissed without a
// choice.
enum MenuItem { kCopy = 1, kSelectAll, kFind, kExport };

constexpr wchar_t kDetailsClass[] = L"TorvPacketFilterDetails";

// The layout must have a control named Text1: the result of the lookup is dereferenced without a
// test.
const form::Control& pane() { return *form::find("Text1"); }

// The high bit of the key state means held down; the low bit is only the toggle state and must be
// masked out.
bool down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// Makes the bar's controls hidden and without size; place_find_bar() gives them their place, font
// and visibility. hwnd_ must exist already, as it becomes their parent.
void Win32Window::create_find_bar() {
  struct Part {
    const wchar_t* cls;
    const wchar_t* text;
    DWORD style;
  };
  const Part parts[kParts] = {
      {L"STATIC", L"検索:", SS_RIGHT | SS_CENTERIMAGE},
      {L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER},
      {L"BUTTON", L"▲", BS_PUSHBUTTON | WS_TABSTOP},
      {L"BUTTON", L"▼", BS_PUSHBUTTON | WS_TABSTOP},
      {L"BUTTON", L"英字の大小を区別しない", BS_AUTOCHECKBOX | WS_TABSTOP},
      {L"STATIC", L"", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX},
      {L"BUTTON", L"×", BS_PUSHBUTTON | WS_TABSTOP},
  };
  for (int i = 0; i < kParts; ++i) {
    find_[i] = CreateWindowExW(0, parts[i].cls, parts[i].text, WS_CHILD | parts[i].style, 0, 0, 0, 0, hwnd_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFindId + i)), instance_, nullptr);
  }
  // Checked means that case is ignored, which is how find() reads the box, so searches start out
  // case-insensitive.
  SendMessageW(find_[kCase], BM_SETCHECK, BST_CHECKED, 0);
  // The buttons say what they do in their tooltips.
  const std::pair<int, const wchar_t*> tips[] = {
      {kPrevious, L"前を検索 (Shift+Enter, Shift+F3)"}, {kNext, L"次を検索 (Enter, F3)"}, {kClose, L"閉じる (Esc)"}};
  for (const auto& [part, tip] : tips) add_tip(find_[part], tip);
}

// Divides the layout's pane area between the bar and the text. At 96 DPI the bar's 330 twips are
// 22 pixels, so the text pane starts 22 pixels lower and is 22 pixels shorter; with the bar hidden
// the pane has its full height again. Everything is computed from the layout, not from the present
// positions, so repeated calls do not add up.
void Win32Window::place_find_bar() {
  const form::Control& p = pane();
  const int bar = find_shown_ ? px(kBarHeight) : 0;
  SetWindowPos(text1_, nullptr, px(p.left), px(p.top) + bar, px(p.width), px(p.height) - bar,
               SWP_NOZORDER | SWP_NOACTIVATE);
  int x = px(p.left);
  for (int i = 0; i < kParts; ++i) {
    int width = px(kWidths[i]);
    // Leaves the running position and sets the close button flush with the pane's right edge. This
    // works only because it is the last part.
    if (i == kClose) x = px(p.left + p.width) - width;
    // The step to the next part is the full width, so drawing each part two pixels narrower leaves
    // a gap between neighbours.
    SetWindowPos(find_[i], nullptr, x, px(p.top) + 1, width - 2, bar - 2, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(find_[i], WM_SETFONT, reinterpret_cast<WPARAM>(control_font_), FALSE);
    ShowWindow(find_[i], find_shown_ ? SW_SHOWNA : SW_HIDE);
    x += width;
  }
}

// The layout is redone only when the state changes, but the focus moves on each call. Asking for
// the bar while it is open therefore returns to the field with its old text selected, ready to be
// typed over. Closing gives the focus to the text pane, so that it does not stay in a hidden
// field.
void Win32Window::show_find_bar(bool shown) {
  if (shown != find_shown_) {
    find_shown_ = shown;
    place_find_bar();
  }
  if (shown) {
    SetFocus(find_[kField]);
    SendMessageW(find_[kField], EM_SETSEL, 0, -1);
  } else {
    SetFocus(text1_);
  }
}

void Win32Window::set_find_status(const std::u16string& text) { SetWindowTextW(find_[kStatus], w(text)); }

// Both numbers count UTF-16 units from the start of the pane's text. The focus stays where it is,
// so a search started from the field leaves the user in the field.
void Win32Window::select_text(std::size_t at, std::size_t length) {
  // The edit control counts CR LF as two characters, as the text has them.
  SendMessageW(text1_, EM_SETSEL, at, at + length);
  // Setting the selection does not scroll by itself; without this a match outside the visible part
  // would stay out of sight.
  SendMessageW(text1_, EM_SCROLLCARET, 0, 0);
}

// Reads the pattern and the case option from the controls at the moment of the search, so nothing
// has to track their changes. Hiding the bar does not clear the field, so F3 with the bar closed
// opens it and searches for the earlier text.
void Win32Window::find(bool forward) {
  if (pass_running_) return;
  const int n = GetWindowTextLengthW(find_[kField]);
  // GetWindowTextW also writes a terminating null, hence one unit more, which the resize then cuts
  // off. For "abc" n is 3, the buffer has 4 units and the pattern ends with 3; a null left in it
  // would become part of the pattern.
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  GetWindowTextW(find_[kField], text.data(), n + 1);
  text.resize(static_cast<std::size_t>(n));
  const std::u16string pattern(text.begin(), text.end());
  const bool ignore_case = SendMessageW(find_[kCase], BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (!find_shown_) logic_->find_open();
  if (forward) logic_->find_next(pattern, ignore_case);
  else logic_->find_previous(pattern, ignore_case);
}

// Tells the caller whether the id belongs to the bar. Id 902 gives 2, kPrevious, and searches
// backwards; id 1000, the first of the form's own, gives 100 and is refused.
bool Win32Window::on_find_command(int id) {
  switch (id - kFindId) {
    case kPrevious: find(false); return true;
    case kNext: find(true); return true;
    case kClose: logic_->find_close(); return true;
    // Notifications from these parts are claimed but need no action, since find() reads the field
    // and the option itself.
    case kLabel:
    case kField:
    case kCase:
    case kStatus: return true;
    default: return false;
  }
}

// run() calls this before IsDialogMessageW, which would otherwise take Enter and Esc for itself.
// True means the key is used up and must not be dispatched. During a pass each key is left to the
// normal route.
bool Win32Window::shortcut(const MSG& m) {
  if (m.message != WM_KEYDOWN || pass_running_) return false;
  const bool ctrl = down(VK_CONTROL), shift = down(VK_SHIFT);
  // Enter searches only from the field; on a button it keeps its usual meaning.
  if (m.hwnd == find_[kField] && m.wParam == VK_RETURN) {
    find(!shift);
    return true;
  }
  // The details box is a popup owned by the window, not a child of it, so Esc pressed there does
  // not close the find bar.
  if (find_shown_ && m.wParam == VK_ESCAPE && (m.hwnd == find_[kField] || IsChild(hwnd_, m.hwnd))) {
    logic_->find_close();
    return true;
  }
  if (m.wParam == VK_F3) {
    find(!shift);
    return true;
  }
  if (ctrl && m.wParam == 'F') {
    logic_->find_open();
    return true;
  }
  if (ctrl && m.wParam == 'E') {
    logic_->export_view();
    return true;
  }
  return false;
}

// Takes screen coordinates, with -1, -1 standing for a menu opened from the keyboard.
void Win32Window::pane_menu(int x, int y) {
  if (pass_running_) return;
  if (x == -1 && y == -1) {  // from the keyboard: at the caret
    POINT caret{};
    // The caret's position is relative to the pane's client area, while the menu needs screen
    // coordinates.
    GetCaretPos(&caret);
    ClientToScreen(text1_, &caret);
    x = caret.x;
    y = caret.y;
  }
  HMENU menu = CreatePopupMenu();
  // The two ends of the selection are equal when nothing is selected, and Copy is then greyed.
  DWORD from = 0, to = 0;
  SendMessageW(text1_, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  AppendMenuW(menu, MF_STRING | (from == to ? MF_GRAYED : 0), kCopy, L"コピー(&C)\tCtrl+C");
  AppendMenuW(menu, MF_STRING, kSelectAll, L"すべて選択(&A)\tCtrl+A");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kFind, L"検索…\tCtrl+F");
  AppendMenuW(menu, MF_STRING, kExport, L"表示中のビューを保存\tCtrl+E");
  // With TPM_RETURNCMD the choice comes back as the result and no WM_COMMAND is sent, so the small
  // menu ids never meet the control ids in on_command().
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, hwnd_, nullptr);
  DestroyMenu(menu);
  switch (chosen) {
    case kCopy: SendMessageW(text1_, WM_COPY, 0, 0); break;
    case kSelectAll: SendMessageW(text1_, EM_SETSEL, 0, -1); break;
    case kFind: logic_->find_open(); break;
    case kExport: logic_->export_view(); break;
    default: break;
  }
}

// Sees the text pane's messages before the edit control does. The window's pointer arrives as the
// subclass's reference data, so the window object must outlive the subclass.
LRESULT CALLBACK Win32Window::pane_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
  auto* window = reinterpret_cast<Win32Window*>(self);
  if (msg == WM_CONTEXTMENU) {
    // The casts keep the sign: a screen left of the primary one has negative coordinates, and the
    // keyboard's 0xFFFF must become the -1 that pane_menu() tests for.
    window->pane_menu(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
    return 0;
  }
  // Ctrl+A selects the whole page, as in other read-only panes.
  if (msg == WM_KEYDOWN && wp == 'A' && down(VK_CONTROL)) {
    SendMessageW(h, EM_SETSEL, 0, -1);
    return 0;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

// The box is made at the first request and later only hidden and shown, so details_box_ stays
// valid and set_status() can renew its text even while it is open.
void Win32Window::show_details() {
  if (details_.empty()) return;
  if (!details_box_) {
    // The initialiser runs once in the process, so the class is not registered twice; a failure is
    // remembered too and not tried again.
    static const bool registered = [this] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        switch (msg) {
          case WM_COMMAND:
            // The close button carries the id IDCANCEL, so it hides the box just as the title
            // bar's close box does.
            if (LOWORD(wp) == IDCANCEL) ShowWindow(h, SW_HIDE);
            return 0;
          case WM_CLOSE: ShowWindow(h, SW_HIDE); return 0;
          default: return DefWindowProcW(h, msg, wp, lp);
        }
      };
      wc.hInstance = instance_;
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = kDetailsClass;
      return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return;
    const std::wstring title(form::kWindow.caption.begin(), form::kWindow.caption.end());
    // These measure the client area; the frame is added below. At 96 DPI the height is 333, the
    // margin 8 and the button 25, so the text is 333 - 24 - 25 = 284 high. It ends at 292, and the
    // button starts at 300, one margin lower.
    const int width = px(9000), height = px(5000), margin = px(120), button_w = px(1200), button_h = px(375);
    RECT r{0, 0, width, height};
    AdjustWindowRectExForDpi(&r, WS_CAPTION | WS_SYSMENU, FALSE, 0, dpi_);
    details_box_ = CreateWindowExW(0, kDetailsClass, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                                   CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, hwnd_, nullptr, instance_, nullptr);
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", details_.c_str(),
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                    ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                                margin, margin, width - 2 * margin, height - 3 * margin - button_h, details_box_,
                                reinterpret_cast<HMENU>(1), instance_, nullptr);
    HWND close = CreateWindowExW(0, L"BUTTON", L"閉じる", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP,
                                 width - margin - button_w, height - margin - button_h, button_w, button_h,
                                 details_box_, reinterpret_cast<HMENU>(IDCANCEL), instance_, nullptr);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(pane_font_), FALSE);
    SendMessageW(list, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    SendMessageW(close, WM_SETFONT, reinterpret_cast<WPARAM>(control_font_), FALSE);
  }
  SetDlgItemTextW(details_box_, 1, details_.c_str());
  ShowWindow(details_box_, SW_SHOW);
  SetForegroundWindow(details_box_);
}

}  // namespace torv::win32
