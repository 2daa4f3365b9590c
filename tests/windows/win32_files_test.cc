// Saves under Windows' own rules: a target another program holds open, a
// read-only target, an existing target replaced; and the window's reading
// of texts in code page 932.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "filter/filtered_save.h"
#include "log/packet_ids.h"
#include "log_generator.h"
#include "support/temp_dir.h"
#include "ui/win32/win32_window.h"
#include "win32/error_text.h"
#include "win32/wide_text.h"

namespace torv {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

// Also the expected content of a successful save: with default options the filter must pass this
// shout through byte for byte.
const std::string kLog = "a b:1 c " + gen::PacketBuilder(packet_id::kShoutReceived).str("N").str("hello").framed() + "\r\n";

int entries(const fs::path& folder) {
  return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Every row gets its own folder, puts the target in the row's state, saves once, then checks the
// result, both files and the folder's contents.
TEST(Win32SaveTest, TargetsUnderWindowsRules) {
  struct Row {
    const char* name;
    // Zero can't mean "not held", because a share mode of 0 is a real one: it denies all other
    // opens.
    DWORD share;         // how another program holds the target open; ~0 for not at all
    bool read_only;
    bool saved;
    const char* reason;  // part of the reason when not saved
  };
  const Row rows[] = {
      {"an existing target is replaced", ~DWORD{0}, false, true, ""},
      {"a target another program holds open alone", 0, false, false, "another program"},
      {"a read-only target", ~DWORD{0}, true, false, "read-only"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    const fs::path folder = dir.root() / u8"保存先";
    fs::create_directories(folder);
    const std::string source = test::utf8_path(folder / u8"記録.txt");
    const std::string target = test::utf8_path(folder / u8"記録-filtered.txt");
    write_file(source, kLog);
    write_file(target, "old target");
    // Set only after the old target is written, as a read-only file can't be opened for writing.
    if (r.read_only) SetFileAttributesW(win32::widen(target).c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (r.share != ~DWORD{0}) {
      held = CreateFileW(win32::widen(target).c_str(), GENERIC_READ, r.share, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    OwnCharacter own;
    const SaveResult result = save_filtered(source, target, {}, own);
    // Released before the checks, since read_file couldn't open the target while it is held with
    // share mode 0.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(result.ok, r.saved) << result.error;
    if (r.saved) {
      EXPECT_EQ(read_file(target), kLog);
    } else {
      EXPECT_NE(result.error.find(r.reason), std::string::npos) << result.error;
      EXPECT_EQ(read_file(target), "old target");
    }
    EXPECT_EQ(read_file(source), kLog);
    // The source and the target make two; a third entry would be a leftover of the save.
    EXPECT_EQ(entries(folder), 2) << "no temporary file left";
    // Windows won't delete a file marked read-only, so the mark is cleared before the temporary
    // folder goes away.
    SetFileAttributesW(win32::widen(target).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST(Win32TextTest, ReasonsAndCodePage932) {
  // The two "not found" codes share one reason, and these four are worded as strerror words them
  // for the matching errno values.
  EXPECT_EQ(win32::reason(ERROR_FILE_NOT_FOUND), "No such file or directory");
  EXPECT_EQ(win32::reason(ERROR_PATH_NOT_FOUND), "No such file or directory");
  EXPECT_EQ(win32::reason(ERROR_ACCESS_DENIED), "Permission denied");
  EXPECT_EQ(win32::reason(ERROR_DISK_FULL), "No space left on device");
  EXPECT_NE(win32::reason(ERROR_SHARING_VIOLATION).find("another program"), std::string::npos);
  // UTF-8 to UTF-16 and back must give the same bytes, with the space and the backslash intact.
  EXPECT_EQ(win32::narrow(win32::widen("ログ 置き場\\記録.txt")), "ログ 置き場\\記録.txt");

  // Needed only for its decode_cp932; this test never loads a log into it.
  win32::Win32Window window(GetModuleHandleW(nullptr), u"", u"");
  // "説明 ｶﾅ" in Shift-JIS, half-width katakana included.
  EXPECT_EQ(window.decode_cp932("\x90\xE0\x96\xBE \xB6\xC5"), u"説明 ｶﾅ");
  EXPECT_EQ(window.decode_cp932(""), u"");
}

}  // namespace
}  // namespace torv
