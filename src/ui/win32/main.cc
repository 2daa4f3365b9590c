// torv-packet-filter.exe: the window.
#include <windows.h>

#include <string>
#include <vector>

#include "log/temporary_files.h"
#include "ui/command_line.h"
#include "ui/win32/win32_window.h"

namespace {

// Both types are 16 bits wide on Windows. The text must end in a null.
std::u16string u(const wchar_t* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

// The folder that holds the program, without its final backslash.
std::u16string program_folder() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A cut-off path returns the full buffer size, so only a smaller result is complete. The
    // buffer grows 260, 520, 1040 until it fits.
    if (n < buf.size()) break;
    buf.resize(buf.size() * 2);
  }
  std::u16string path = u(buf.data());
  std::size_t k = path.rfind(u'\\');
  // "C:\a\b.exe" gives "C:\a"; without a backslash the result is empty.
  return k == std::u16string::npos ? std::u16string() : path.substr(0, k);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  torv::remove_temporary_files_on_signals();
  torv::win32::Win32Window window(instance, program_folder(),
                                  torv::arguments_of_command_line(u(GetCommandLineW())));
  if (!window.create(show)) {
    MessageBoxW(nullptr, L"ウィンドウを作れませんでした。", L"Torv Packet Filter", MB_OK);
    return 1;
  }
  // Runs after create(), when the controls that the logic fills exist.
  window.logic().load();
  return window.run();
}
