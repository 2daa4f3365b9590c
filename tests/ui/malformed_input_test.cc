// Broken and hostile input, one row each: what a save keeps, and what the
// user is told, on the command line's stderr in English and in the window's
// status line in Japanese.
// A save never leaves out a line without saying so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "filter/filter_settings.h"
#include "log/codec.h"
#include "log/packet_ids.h"
#include "log_generator.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "ui/fake_toolkit.h"
#include "ui/frm_packet_filter.h"

namespace torv {
namespace {

using gen::PacketBuilder;
using test::read_file;
using test::TempDir;
using test::write_file;

// One expected problem: the line number counts from 1, and the text is the English wording that
// follows "line N: " on stderr.
struct Said {
  std::uint64_t line;
  std::string what;
};

// One input with everything both front ends must make of it. The command line and the window share
// log, saved and off, while problems holds the English wording and status the Japanese one.
struct Row {
  const char* name;
  std::string log;
  std::string saved;  // the filtered file, with the boxes of `off` switched off
  std::vector<Said> problems;
  std::vector<int> off = {};
  // The limit counts the characters before the line end. With 16, "x a:1 y 00020141" is exactly 16
  // long and is kept, while "x a:2 y 000403E80141" has 20 and is passed over.
  std::size_t max_line = 0;  // 0: the default, which the window uses too
  std::u16string status = u"";  // the window's status line, in full
};

const std::string kFewer = "fewer than three spaces; line passed over";

// A packet near the largest length, whose name the privacy box masks into
// a longer placeholder: it no longer fits a length prefix.
std::string too_long_once_masked() {
  // The result must fit before masking and fail after it. The expected message gives 32783 bytes,
  // 16 more than 32767, the largest length that leaves the prefix's top bit clear.
  PacketBuilder b(packet_id::kShoutReceived);
  b.str("N").str("m").skip(32760);
  return "x a:1 y " + b.framed() + "\r\n";
}

// Packets are read across line ends and saved on the line that brought their last digit. For the
// spread packet, 0004 asks for four bytes, 03, E8 and 0141 supply them, and 000403E80141 appears
// on the a:3 line; the lines before it vanish without a problem, since none of their bytes are
// lost. Half a byte carries over too: 0002014 and then 1 give 00020141 on a:2. After a bad length
// the rest of that line is dropped and reading starts afresh on the next one.
std::vector<Row> rows() {
  return {
      {"empty file", "", "", {}},
      {"empty lines and lines with fewer than three spaces", "\r\nab c\r\nx a:1 y 00020141\r\n",
       "x a:1 y 00020141\r\n", {{1, kFewer}, {2, kFewer}}, {}, 0,
       u"読み取れなかった箇所: 2 件 (1行目: 空白が3つ未満のため、この行を読み飛ばしました, 2行目: 空白が3つ未満のため、この行を読み飛ばしました)"},
      {"a line with no hex text", "x a:1 y \r\nx a:2 y 00020141\r\n", "x a:2 y 00020141\r\n", {}},
      {"a length with the top bit set", "x a:1 y 00020141800100000002AAAA\r\nx a:2 y 00020142\r\n",
       "x a:1 y 00020141\r\nx a:2 y 00020142\r\n",
       {{1, "packet length 8001 has the top bit set; rest of the line's packets dropped"}}, {}, 0,
       u"読み取れなかった箇所: 1 件 (1行目: パケット長 8001 の最上位ビットが立っているため、この行の残りのパケットを捨てました)"},
      {"a length prefix cut by a line end", "x a:1 y 00\r\nx a:2 y 020141\r\n", "x a:2 y 00020141\r\n", {}},
      {"a packet spread over many lines", "x a:1 y 0004\r\nx a:1 y 03\r\nx a:1 y E8\r\nx a:3 y 0141\r\n",
       "x a:3 y 000403E80141\r\n", {}},
      {"a log cut off inside a packet", "x a:1 y 00020141000403E8", "x a:1 y 0002014100020000\r\n",
       {{1, "log ends inside a packet; its unfinished rest is dropped"}}, {}, 0,
       u"読み取れなかった箇所: 1 件 (1行目: ログがパケットの途中で終わっているため、その残りを捨てました)"},
      {"lone CR line ends", "x a:1 y 00020141\rx a:2 y 00020142\r", "x a:1 y 00020141\r\nx a:2 y 00020142\r\n", {}},
      {"lines that end in LF alone", "x a:1 y 00020141\nx a:2 y 00020142\n",
       "x a:1 y 00020141\r\nx a:2 y 00020142\r\n", {}},
      {"an odd number of hex digits on a line", "x a:1 y 0002014\r\nx a:2 y 1\r\n", "x a:2 y 00020141\r\n", {}},
      {"characters that are not hex digits", "x a:1 y 0002zz41\r\n", "x a:1 y 0002zz41\r\n", {}},
      {"a file that is not a capture log", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20), "",
       {{1, kFewer}, {2, kFewer}, {3, kFewer}}, {}, 0,
       u"読み取れなかった箇所: 3 件 (1行目: 空白が3つ未満のため、この行を読み飛ばしました, 2行目: 空白が3つ未満のため、この行を読み飛ばしました, 3行目: 空白が3つ未満のため、この行を読み飛ばしました)"},
      {"a server port out of range", "x a:99999 y 00020141\r\n", "x a:99999 y 00020141\r\n",
       {{1, "server port outside -32768..32767; read as 0"}}, {}, 0,
       u"読み取れなかった箇所: 1 件 (1行目: サーバーポートが -32768～32767 の範囲外のため、0 として読みました)"},
      {"a line over the length limit", "x a:1 y 00020141\r\nx a:2 y 000403E80141\r\nx a:3 y 00020142\r\n",
       "x a:1 y 00020141\r\nx a:3 y 00020142\r\n", {{2, "line longer than 16 bytes; passed over"}}, {}, 16},
      {"a rewrite that would make a packet too long", too_long_once_masked(), "",
       {{1, "packet 1055 would be 32783 bytes after masking, more than a length prefix can frame; left out"}},
       {box::kPrivacy}, 0,
       u"読み取れなかった箇所: 1 件 (1行目: パケット 1055 は伏せ字にすると 32783 バイトになり、長さの欄に収まらないため除きました)"},
  };
}

// Builds the whole of stderr, so the comparison also fails on any extra output. A row without
// problems expects stderr to be empty.
std::string stderr_lines(const std::vector<Said>& problems) {
  std::string s;
  for (const auto& p : problems) {
    s += "line ";
    s += std::to_string(p.line);
    s += ": ";
    s += p.what;
    s += '\n';
  }
  return s;
}

// Joins the box numbers with commas, so 11 and 13 become "11,13". An empty list gives an empty
// string, and the caller then leaves out --off altogether.
std::string box_list(const std::vector<int>& off) {
  std::string s;
  for (int b : off) {
    if (!s.empty()) s += ',';
    s += std::to_string(b);
  }
  return s;
}

TEST(MalformedInputTest, CommandLine) {
  for (const Row& r : rows()) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    write_file(dir.path("in.log"), r.log);
    std::vector<std::string> args = {"save", dir.path("in.log"), "-o", dir.path("out.log")};
    if (!r.off.empty()) args.insert(args.end(), {"--off", box_list(r.off)});
    if (r.max_line) args.insert(args.end(), {"--max-line", std::to_string(r.max_line)});
    // Dropped lines and packets are reported but don't make the save fail: the exit code is 0 in
    // each row.
    EXPECT_EQ(test::run_program(TORV_FILTER_PATH, args, dir.path("stdout"), dir.path("err")), 0);
    EXPECT_EQ(read_file(dir.path("out.log")), r.saved);
    EXPECT_EQ(read_file(dir.path("err")), stderr_lines(r.problems));
    // The source must come through a save unchanged.
    EXPECT_EQ(read_file(dir.path("in.log")), r.log);
  }
}

TEST(MalformedInputTest, Window) {
  for (const Row& r : rows()) {
    if (r.max_line) continue;  // the window reads with the default limit
    SCOPED_TRACE(r.name);
    TempDir dir;
    write_file(dir.path("in.log"), r.log);
    test::FakeToolkit tk;
    // The boxes are set before the file is opened, so the first render already filters with them
    // and reports the same problems as the save.
    for (int b : r.off) tk.value[static_cast<std::size_t>(b)] = 0;
    // The folder holds no info.txt, so load() shows the not-found text, which the render then
    // replaces.
    frm_packet_filter w(tk, text_from_utf8(dir.root().string()), u"");
    w.load();
    tk.dialog_answers.push_back(text_from_utf8(dir.path("in.log")));
    w.command4_click();
    // The problems follow the summary of what the filter did.
    auto problems_part = [&tk] {
      // A full-width space divides the summary from the problems, and it is one UTF-16 unit, hence
      // at + 1. Without it there were no problems, and the empty result matches the row's empty
      // status.
      auto at = tk.status.find(u"　");
      return at == std::u16string::npos ? std::u16string() : tk.status.substr(at + 1);
    };
    EXPECT_TRUE(tk.status.starts_with(u"削除 "));
    EXPECT_EQ(problems_part(), r.status);
    // Cleared so that the second check can only pass on a status line written by the save itself.
    tk.status.clear();
    w.command2_click();
    ASSERT_EQ(tk.messages.size(), 1u);
    // The output name puts "-filtered" before the extension, so in.log becomes in-filtered.log in
    // the same folder.
    EXPECT_EQ(tk.messages[0], text_from_utf8(dir.path("in-filtered.log")) + u"を保存しました");
    EXPECT_EQ(problems_part(), r.status);
    // The window must write the same bytes as the command line does for this row.
    EXPECT_EQ(read_file(dir.path("in-filtered.log")), r.saved);
  }
}

TEST(MalformedInputTest, SourceGoneBetweenRenderAndSave) {
  TempDir dir;
  write_file(dir.path("in.log"), "x a:1 y 00020141\r\n");
  test::FakeToolkit tk;
  frm_packet_filter w(tk, text_from_utf8(dir.root().string()), u"");
  w.load();
  tk.dialog_answers.push_back(text_from_utf8(dir.path("in.log")));
  w.command4_click();
  // The render has already succeeded, so the save button is live; the save reads the source again
  // and only then finds it gone.
  std::filesystem::remove(dir.path("in.log"));
  w.command2_click();
  ASSERT_EQ(tk.messages.size(), 1u);
  EXPECT_EQ(tk.messages[0],
            u"保存できませんでした。\r\n" + text_from_utf8(dir.path("in.log")) + u"\r\nファイルまたはフォルダーがありません");
  // A failed save must not leave an empty or partial output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path("in-filtered.log")));

  // The command line says the same on stderr and fails.
  EXPECT_NE(test::run_program(TORV_FILTER_PATH, {"save", dir.path("in.log")}, dir.path("stdout"), dir.path("err")), 0);
  // This is a failure of the whole run, so the line starts with the path instead of a line number.
  EXPECT_EQ(read_file(dir.path("err")), dir.path("in.log") + ": No such file or directory\n");
}

}  // namespace
}  // namespace torv
