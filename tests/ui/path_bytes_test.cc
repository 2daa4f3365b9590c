/*
 * Checks that a file name made of any bytes survives being held as UTF-16 text and is shown with
 * one U+FFFD for each invalid byte, and that a dropped URI list yields its first local file.
 */
#include "ui/path_bytes.h"

#include <gtest/gtest.h>

namespace torv {
namespace {

TEST(PathBytesTest, EveryNameGoesBackByteForByte) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string shown;
  } rows[] = {
      {"ASCII", "/logs/cap.txt", u"/logs/cap.txt"},
      {"UTF-8", "/ログ/記録.txt", u"/ログ/記録.txt"},
      {"outside the BMP", "/\xF0\x9F\x98\x80.txt", u"/\U0001F600.txt"},
      {"Shift-JIS", "/\x83\x8D\x83\x4F.txt", u"/\uFFFD\uFFFD\uFFFDO.txt"},
      {"a lone 0xFF", "/\xFF.log", u"/\uFFFD.log"},
      {"an overlong slash", "/a\xC0\xAF" "b", u"/a\uFFFD\uFFFDb"},
      {"an encoded surrogate", "/\xED\xA0\x80", u"/\uFFFD\uFFFD\uFFFD"},
      {"a sequence cut at the end", "/\xE3\x83", u"/\uFFFD\uFFFD"},
      {"U+FFFD itself", "/\xEF\xBF\xBD", u"/\uFFFD"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::u16string held = path_from_bytes(r.bytes);
    // A lone 0xFF and a real U+FFFD look the same when shown, so the held text must keep them
    // apart to give back the right bytes.
    EXPECT_EQ(path_to_bytes(held), r.bytes);
    EXPECT_EQ(shown_path(held), r.shown);
  }
  // A name that came as a text (the dialog) goes out as UTF-8.
  EXPECT_EQ(path_to_bytes(u"/記録\U0001F600"), "/記録\xF0\x9F\x98\x80");
}

TEST(PathBytesTest, TheFileOfADroppedUriList) {
  // Escapes decode to raw bytes, and a cut-off one stays as written. Comments, other schemes and
  // other hosts are skipped.
  const std::pair<std::string, std::string> rows[] = {
      {"file:///tmp/%FF%83%8D.log\r\n", "/tmp/\xFF\x83\x8D.log"},
      {"# a comment\r\nfile://localhost/a%20b\r\nfile:///second\r\n", "/a b"},
      {"file:///%E3%83%AD%", "/\xE3\x83\xAD%"},
      {"https://example.org/x\r\nfile:///y\r\n", "/y"},
      {"file://otherhost/x\r\n", ""},
      {"", ""},
  };
  for (const auto& [list, name] : rows) {
    SCOPED_TRACE(list);
    EXPECT_EQ(uri_list_file(list), name);
  }
}

}  // namespace
}  // namespace torv
