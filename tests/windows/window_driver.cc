// Drives torv-packet-filter.exe as a user would, through window messages:
// waits for the start-up render, saves a picture of the window, switches the
// own-name box off and runs the filter, saves, reads and closes the save's
// message box, and ends the program with 終了.
//
//   window_driver.exe SHOT.bmp SAVE_SHOT.bmp
//
// Prints the save message (UTF-8) on standard output; exit 0 when every step
// was seen to happen.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/form_layout.h"
#include "ui/win32/win32_window.h"
#include "win32/wide_text.h"

namespace {

using torv::form::Control;

constexpr DWORD kTimeoutMs = 60000;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "window_driver: %s\n", what);
  std::fflush(stderr);
  std::exit(1);
}

template <class F>
bool wait_for(F done, DWORD timeout = kTimeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeout) return false;
    Sleep(50);
  }
  return true;
}

std::wstring w(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

std::wstring text_of(HWND h) {
  // Sent, so it is answered between the window's own messages.
  DWORD_PTR n = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &n)) return L"\x1";
  std::vector<wchar_t> buf(n + 1);
  DWORD_PTR got = 0;
  SendMessageTimeoutW(h, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(buf.data()), SMTO_ABORTIFHUNG, 5000, &got);
  return std::wstring(buf.data(), got);
}

struct Found {
  std::wstring caption;
  const wchar_t* cls;
  HWND hwnd = nullptr;
};

BOOL CALLBACK match_child(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<Found*>(lp);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (lstrcmpiW(cls, f->cls) == 0 && (f->caption.empty() || text_of(h) == f->caption)) {
    f->hwnd = h;
    return FALSE;
  }
  return TRUE;
}

// A control of the window found by its class and its caption in the layout.
HWND control(HWND window, const Control& c, const wchar_t* cls) {
  Found f{c.kind == torv::form::Kind::text_box ? std::wstring() : w(c.caption), cls};
  // The window exists a moment before its controls do.
  wait_for([&] {
    EnumChildWindows(window, match_child, reinterpret_cast<LPARAM>(&f));
    return f.hwnd != nullptr;
  }, 10000);
  if (!f.hwnd) {
    std::fprintf(stderr, "window_driver: no control %.*s (%d)\n", static_cast<int>(c.name.size()), c.name.data(), c.index);
    std::exit(1);
  }
  return f.hwnd;
}

// What the screen shows in the window's rectangle, as a 24-bit BMP file.
bool save_picture(HWND h, const wchar_t* path) {
  RECT r;
  GetWindowRect(h, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  SelectObject(mem, old);
  BITMAPINFOHEADER bi{};
  bi.biSize = sizeof bi;
  bi.biWidth = width;
  bi.biHeight = height;
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  bi.biCompression = BI_RGB;
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  std::vector<char> pixels(stride * static_cast<DWORD>(height));
  GetDIBits(mem, bmp, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi;
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* f = _wfopen(path, L"wb");
  if (!f) return false;
  bool ok = std::fwrite(&fh, sizeof fh, 1, f) == 1 && std::fwrite(&bi, sizeof bi, 1, f) == 1 &&
            std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
  return std::fclose(f) == 0 && ok;
}

void click(HWND h) { PostMessageW(h, BM_CLICK, 0, 0); }

// A pass has ended when the pane, emptied here before the click, shows a page again.
void render_and_wait(HWND text1, HWND button, const std::wstring& page_start) {
  SendMessageW(text1, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  click(button);
  if (!wait_for([&] { return text_of(text1).starts_with(page_start); })) fail("the render did not end");
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc != 3) fail("usage: window_driver SHOT.bmp SAVE_SHOT.bmp");
  const std::wstring title = w(torv::form::kWindow.caption);

  HWND window = nullptr;
  if (!wait_for([&] { return (window = FindWindowW(torv::win32::kWindowClass, title.c_str())) != nullptr; })) {
    fail("the window did not open");
  }
  HWND text1 = control(window, *torv::form::find("Text1"), L"EDIT");
  // Text1 starts with its layout text; the start-up render replaces it.
  HWND run = control(window, torv::form::command(torv::command::kRunFilter), L"BUTTON");
  if (!wait_for([&] { return IsWindowEnabled(run) && !text_of(text1).starts_with(L"処理中"); })) {
    fail("the start-up render did not end");
  }
  const std::wstring shown = text_of(text1);
  const std::wstring page_start = shown.substr(0, shown.find(L'\r'));
  if (page_start.empty()) fail("the pane shows no page");
  Sleep(500);  // let the controls finish painting
  if (!save_picture(window, argv[1])) fail("could not save the picture");

  // One render: the own name masked in messages.
  click(control(window, torv::form::check(12), L"BUTTON"));
  render_and_wait(text1, run, page_start);

  // One save, and its message box.
  click(control(window, torv::form::command(torv::command::kSave), L"BUTTON"));
  HWND box = nullptr;
  if (!wait_for([&] { return (box = FindWindowW(L"#32770", title.c_str())) != nullptr; })) {
    fail("no message box after the save");
  }
  Sleep(500);
  save_picture(box, argv[2]);
  // The message box's text is its static control 0xFFFF.
  HWND message = GetDlgItem(box, 0xFFFF);
  std::string said = torv::win32::narrow(message ? text_of(message) : L"");
  std::printf("%s\n", said.c_str());
  std::fflush(stdout);
  HWND ok = GetDlgItem(box, IDOK);
  if (!ok) ok = GetDlgItem(box, IDCANCEL);
  if (!ok) fail("the message box has no OK button");
  click(ok);
  if (!wait_for([&] { return !IsWindow(box); })) fail("the message box did not close");

  // 終了 ends the program.
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  click(control(window, torv::form::command(torv::command::kExit), L"BUTTON"));
  if (process ? WaitForSingleObject(process, kTimeoutMs) != WAIT_OBJECT_0
              : !wait_for([&] { return !IsWindow(window); })) {
    fail("the program did not end after 終了");
  }
  LocalFree(argv);
  return 0;
}
