// The file type on Windows: wide-character calls on handles, names taken as
// UTF-8. Reasons are worded as on the other systems, so that messages and
// tests read the same.
#include <windows.h>

#include <cerrno>
#include <random>
#include <system_error>

#include "log/file.h"
#include "log/large_blocks.h"
#include "win32/error_text.h"
#include "win32/wide_text.h"

namespace torv {
namespace {

HANDLE h(void* p) { return static_cast<HANDLE>(p); }

bool fail(std::string* error, DWORD code) {
  if (error) *error = win32::reason(code);
  return false;
}

bool fail_now(std::string* error) { return fail(error, GetLastError()); }

// At most this much per ReadFile or WriteFile call, which take 32-bit sizes.
constexpr std::size_t kMaxCall = std::size_t{1} << 30;

std::uint64_t join(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

// A read-only attribute reads as a mode without write bits.
unsigned mode_of(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) ? 0444u : 0666u; }

bool info_of(HANDLE handle, FileInfo& out, std::string* error) {
  out = FileInfo{};
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_CHAR:
    case FILE_TYPE_PIPE: out.kind = FileKind::stream; return true;
    default:
      if (GetLastError() != NO_ERROR) return fail_now(error);
      out.kind = FileKind::other;
      return true;
  }
  BY_HANDLE_FILE_INFORMATION bi;
  if (!GetFileInformationByHandle(handle, &bi)) return fail_now(error);
  out.kind = (bi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::folder : FileKind::regular;
  out.size = out.kind == FileKind::regular ? join(bi.nFileSizeHigh, bi.nFileSizeLow) : 0;
  out.identity = {bi.dwVolumeSerialNumber, join(bi.nFileIndexHigh, bi.nFileIndexLow)};
  out.mode = mode_of(bi.dwFileAttributes);
  return true;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

File::~File() {
  if (handle_) CloseHandle(h(handle_));
}

File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (handle_) CloseHandle(h(handle_));
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

File File::open_read(const std::string& path, std::string* error) {
  File f;
  // Backup semantics let a folder open too, so that it is refused as a folder.
  HANDLE handle = CreateFileW(win32::widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    fail_now(error);
    return f;
  }
  f.handle_ = handle;
  return f;
}

File File::create_new(const std::string& path, std::string* error) {
  File f;
  HANDLE handle = CreateFileW(win32::widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    fail_now(error);
    return f;
  }
  f.handle_ = handle;
  return f;
}

File File::create_unnamed(std::string* error) {
  File f;
  wchar_t folder[MAX_PATH + 2];
  DWORD n = GetTempPathW(MAX_PATH + 2, folder);
  if (n == 0 || n > MAX_PATH + 1) {
    fail_now(error);
    return f;
  }
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::wstring name = folder;
    name += L"torv-" + std::to_wstring(rd()) + std::to_wstring(rd()) + L".tmp";
    // Removed by the system when the handle closes, however the program ends.
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      f.handle_ = handle;
      return f;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  fail_now(error);
  return f;
}

bool File::is_open() const { return handle_ != nullptr; }

bool File::info(FileInfo& out, std::string* error) const { return info_of(h(handle_), out, error); }

bool File::read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got, std::string* error) const {
  got = 0;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  if (!ReadFile(h(handle_), data, static_cast<DWORD>(size < kMaxCall ? size : kMaxCall), &n, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return true;
    return fail_now(error);
  }
  got = n;
  return true;
}

bool File::read(char* data, std::size_t size, std::size_t& got, std::string* error) {
  got = 0;
  DWORD n = 0;
  if (!ReadFile(h(handle_), data, static_cast<DWORD>(size < kMaxCall ? size : kMaxCall), &n, nullptr)) {
    // A pipe whose writer has gone is at its end.
    if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return true;
    return fail_now(error);
  }
  got = n;
  return true;
}

bool File::write(const char* data, std::size_t size, std::string* error) {
  while (size > 0) {
    DWORD n = 0;
    if (!WriteFile(h(handle_), data, static_cast<DWORD>(size < kMaxCall ? size : kMaxCall), &n, nullptr)) {
      return fail_now(error);
    }
    data += n;
    size -= n;
  }
  return true;
}

// A replacing rename writes nothing out here.
void File::start_writeback_behind() {}

void File::reserve(std::uint64_t) {}

bool File::set_mode(unsigned mode, std::string* error) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(h(handle_), FileBasicInfo, &basic, sizeof basic)) return fail_now(error);
  DWORD a = basic.FileAttributes;
  a = (mode & 0200u) ? (a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) : (a | FILE_ATTRIBUTE_READONLY);
  if (a == basic.FileAttributes) return true;
  basic.FileAttributes = a ? a : FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(h(handle_), FileBasicInfo, &basic, sizeof basic)) return fail_now(error);
  return true;
}

// A Windows pipe opens only with its writer connected, so there is nothing
// to wait for: what it holds, or its end, comes with the reads.
bool File::wait_for_writer(int, std::string& early, std::string*) {
  early.clear();
  return true;
}

bool File::close(std::string* error) {
  if (!handle_) return true;
  BOOL ok = CloseHandle(h(handle_));
  handle_ = nullptr;
  return ok ? true : fail_now(error);
}

bool path_info(const std::string& path, bool follow, FileInfo& out, std::string* error) {
  out = FileInfo{};
  const std::wstring name = win32::widen(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) {
    DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME) return true;
    // Names of devices (NUL, CON) have no attributes but open as streams.
    if (e != ERROR_INVALID_PARAMETER && e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION) {
      return fail(error, e);
    }
  } else if (!follow && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    out.kind = FileKind::link;
    out.mode = mode_of(data.dwFileAttributes);
    return true;
  }
  // No access asked for, so a file that another program holds open still answers.
  HANDLE handle = CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return true;
    return fail(error, e);
  }
  bool ok = info_of(handle, out, error);
  CloseHandle(handle);
  return ok;
}

bool replace_file(const std::string& from, const std::string& to, std::string* error) {
  const std::wstring target = win32::widen(to);
  if (MoveFileExW(win32::widen(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  const DWORD e = GetLastError();
  // A target that another program holds open cannot be replaced.
  if (e == ERROR_ACCESS_DENIED && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    if (error) *error = "Permission denied (the file may be open in another program)";
    return false;
  }
  return fail(error, e);
}

bool remove_file(const std::string& path, std::string* error) {
  const std::wstring name = win32::widen(path);
  if (DeleteFileW(name.c_str())) return true;
  const DWORD e = GetLastError();
  if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return true;
  // A read-only file is removed only once it is writable again.
  if (e == ERROR_ACCESS_DENIED) {
    DWORD a = GetFileAttributesW(name.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) &&
        SetFileAttributesW(name.c_str(), a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) && DeleteFileW(name.c_str())) {
      return true;
    }
  }
  return fail(error, e);
}

void remove_file_now(const char* path) {
  // Console events run on a thread of their own, so converting the name is safe here.
  DeleteFileW(win32::widen(path).c_str());
}

namespace {
void (*stop_cleanup)() = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (stop_cleanup) stop_cleanup();
      break;
    default: break;
  }
  // The system's own handling then ends the program as it would have.
  return FALSE;
}
}  // namespace

void on_stop_signals(void (*cleanup)()) {
  stop_cleanup = cleanup;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

// The system's heap already gives large blocks back when they are freed.
void return_large_blocks_to_the_system() {}

}  // namespace torv
