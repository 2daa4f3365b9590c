// The window and the files around it: names that are not UTF-8 reach the
// file system byte for byte from the command line, a drop and the dialog,
// and a pass that runs out of memory leaves the window as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include "log/packet_ids.h"
#include "log_generator.h"
#include "support/temp_dir.h"
#include "ui/command_line.h"
#include "ui/fake_toolkit.h"
#include "ui/frm_packet_filter.h"
#include "ui/path_bytes.h"

namespace torv {
namespace {

using gen::PacketBuilder;
using test::FakeToolkit;
using test::read_file;
using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

std::string small_log(int lines) {
  std::string data;
  for (int i = 0; i < lines; ++i) {
    data += "t s:1 x " + PacketBuilder(packet_id::kShoutReceived).str("N").str(std::string(60, 'm')).framed() + "\r\n";
  }
  return data;
}

#ifndef _WIN32  // Windows names are UTF-16 texts, never bytes outside UTF-8
std::string percent_encoded(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    out += c == '/' ? std::string("/") : std::string(buf);
  }
  return out;
}
#endif

int temporaries_in(const fs::path& folder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".tmp";
  return n;
}

#ifndef _WIN32
TEST(WindowFilesTest, ANameThatIsNotUtf8) {
  TempDir dir;
  const std::string name = dir.path("記録\xFF\x83.log");  // half Shift-JIS, half not
  const std::string target = dir.path("記録\xFF\x83-filtered.log");
  write_file(name, small_log(20));
  const std::u16string shown = shown_path(path_from_bytes(name));
  ASSERT_NE(shown.find(u'\uFFFD'), std::u16string::npos);

  // From the command line, as main passes argv.
  FakeToolkit tk;
  frm_packet_filter w(tk, path_from_bytes(dir.root().string()), join_arguments({path_from_bytes(name)}));
  w.load();
  ASSERT_TRUE(w.rendered()) << std::string(tk.text.begin(), tk.text.end());
  EXPECT_EQ(tk.text.substr(0, shown.size() + 2), shown + u"\r\n");  // the page header
  w.command2_click();
  ASSERT_EQ(tk.messages.size(), 1u);
  EXPECT_EQ(tk.messages[0], shown_path(path_from_bytes(target)) + u"を保存しました");
  EXPECT_EQ(read_file(target), small_log(20));

  // Dropped: the list's bytes, percent escapes and all.
  FakeToolkit dropped_tk;
  frm_packet_filter dropped(dropped_tk, path_from_bytes(dir.root().string()), u"");
  dropped.load();
  dropped.open_dropped(path_from_bytes(uri_list_file("file://" + percent_encoded(name) + "\r\n")));
  EXPECT_TRUE(dropped.rendered());
  EXPECT_EQ(path_to_bytes(dropped.current_file()), name);

  // The dialog can only give U+FFFD for those bytes: that name is refused,
  // not opened as another file, and the window keeps its file.
  dropped_tk.dialog_answers.push_back(shown);
  dropped.command4_click();
  ASSERT_EQ(dropped_tk.messages.size(), 1u);
  EXPECT_NE(dropped_tk.messages[0].find(u"開けません"), std::u16string::npos);
  EXPECT_EQ(path_to_bytes(dropped.current_file()), name);
  EXPECT_TRUE(dropped.rendered());
}
#endif

TEST(WindowFilesTest, OutOfMemoryKeepsThePagesTheFileAndTheTarget) {
  TempDir dir;
  write_file(dir.path("cap.txt"), small_log(40000));
  write_file(dir.path("cap-filtered.txt"), "old");
  write_file(dir.path("other.txt"), small_log(40000));
  FakeToolkit tk;
  frm_packet_filter w(tk, path_from_bytes(dir.root().string()), u"");
  w.load();
  tk.dialog_answers.push_back(path_from_bytes(dir.path("cap.txt")));
  w.command4_click();
  ASSERT_TRUE(w.rendered());
  w.command6_click();
  const std::u16string page = tk.text;
  const std::int32_t pages = w.render_state().pages.count;

  tk.during_pass = [] { throw std::bad_alloc(); };
  tk.dialog_answers.push_back(path_from_bytes(dir.path("other.txt")));
  w.command4_click();  // opening another file
  tk.value[13] = 0;
  w.command1_click();  // filtering again
  ASSERT_EQ(tk.messages.size(), 2u);
  for (const auto& m : tk.messages) EXPECT_NE(m.find(u"メモリが足りない"), std::u16string::npos);
  EXPECT_EQ(path_to_bytes(w.current_file()), dir.path("cap.txt"));
  EXPECT_EQ(tk.text, page);
  EXPECT_EQ(w.render_state().pages.count, pages);
  EXPECT_TRUE(w.rendered());
  EXPECT_FALSE(tk.busy);

  w.command2_click();
  ASSERT_EQ(tk.messages.size(), 3u);
  EXPECT_EQ(tk.messages[2], u"保存できませんでした。\r\n" + path_from_bytes(dir.path("cap.txt")) + u"\r\nメモリが足りません");
  EXPECT_EQ(read_file(dir.path("cap-filtered.txt")), "old");
  EXPECT_EQ(temporaries_in(dir.root()), 0);
  EXPECT_EQ(tk.text, page);
}

}  // namespace
}  // namespace torv
