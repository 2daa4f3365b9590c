#include "win32/program_io.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "win32/wide_text.h"

namespace torv::win32 {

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
