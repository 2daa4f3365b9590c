#include "win32/program_io.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "win32/wide_text.h"

namespace torv::win32 {
namespace {

// A console takes text, not bytes: what the program writes to standard
// output and error there goes through a pipe to a thread that decodes the
// UTF-8 and writes it with WriteConsoleW, whatever the console's code page.
struct ConsoleRelay {
  HANDLE console = nullptr;
  HANDLE from = nullptr;
  bool out = false, err = false;
  std::thread thread;
};
ConsoleRelay* relay = nullptr;

// How much of s is whole UTF-8 sequences; the rest waits for the next read.
std::size_t whole_prefix(const std::string& s) {
  std::size_t n = s.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const unsigned char c = static_cast<unsigned char>(s[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return len > back ? n - back : n;
  }
  return n;
}

void write_console(HANDLE console, const std::string& bytes) {
  const std::wstring text = widen(bytes);
  std::size_t at = 0;
  while (at < text.size()) {
    DWORD done = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 8192));
    if (!WriteConsoleW(console, text.data() + at, chunk, &done, nullptr) || done == 0) return;
    at += done;
  }
}

void relay_loop(HANDLE from, HANDLE console) {
  std::string pending;
  char buf[8192];
  DWORD n = 0;
  while (ReadFile(from, buf, sizeof buf, &n, nullptr) && n > 0) {
    pending.append(buf, n);
    const std::size_t whole = whole_prefix(pending);
    write_console(console, pending.substr(0, whole));
    pending.erase(0, whole);
  }
  write_console(console, pending);
}

// Everything written reaches the console before the program ends.
void finish_relay() {
  if (!relay) return;
  std::fflush(stdout);
  std::fflush(stderr);
  if (relay->out) _close(1);
  if (relay->err) _close(2);
  if (relay->thread.joinable()) relay->thread.join();
  CloseHandle(relay->from);
}

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

void relay_console_streams() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
  const bool to_out = is_console(out), to_err = is_console(err);
  if (!to_out && !to_err) return;
  HANDLE self = GetCurrentProcess(), console = nullptr, from = nullptr, into = nullptr;
  if (!DuplicateHandle(self, to_out ? out : err, self, &console, 0, FALSE, DUPLICATE_SAME_ACCESS)) return;
  if (!CreatePipe(&from, &into, nullptr, 0)) return;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(into), _O_BINARY | _O_WRONLY);
  if (fd < 0) return;
  relay = new ConsoleRelay{console, from, to_out, to_err, {}};
  // Both streams share the one pipe, so their lines keep their order.
  if (to_out) {
    std::fflush(stdout);
    _dup2(fd, 1);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  }
  if (to_err) {
    std::fflush(stderr);
    _dup2(fd, 2);
  }
  _close(fd);
  relay->thread = std::thread(relay_loop, from, console);
  std::atexit(finish_relay);
}

}  // namespace

std::vector<std::string> utf8_arguments() {
  std::vector<std::string> out;
  int n = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!argv) return out;
  for (int i = 0; i < n; ++i) out.push_back(narrow(argv[i]));
  LocalFree(argv);
  return out;
}

void prepare_std_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  relay_console_streams();
}

int run_with_utf8_arguments(int (*body)(int, char**)) {
  std::vector<std::string> args = utf8_arguments();
  prepare_std_streams();
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return body(static_cast<int>(args.size()), argv.data());
}

}  // namespace torv::win32
