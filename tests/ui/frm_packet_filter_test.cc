/*
 * Drives the window logic without a real window. The tests set options, box values and dialog
 * answers on a FakeToolkit, call the click methods directly, and then read back the text,
 * captions, enabled flags, messages and event order that the logic left there. Opening a file
 * renders it, and paging, saving and view changes then work on that current file, so the order of
 * clicks within a test matters. The command line helpers that supply the start path are checked
 * first, on plain strings.
 */
#include "ui/frm_packet_filter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "log/codec.h"
#include "log/packet_ids.h"
#include "log_generator.h"
#include "support/temp_dir.h"
#include "torv_version.h"
#include "ui/command_line.h"
#include "ui/fake_toolkit.h"

namespace torv {
namespace {

using gen::PacketBuilder;
using test::FakeToolkit;
using test::TempDir;

std::u16string t(const std::string& s) { return text_from_utf8(s); }

// The window is built on tk and declared after it, so it is destroyed first, while the toolkit and
// the folder still exist. The constructor doesn't call load(); each test does that when it wants
// the start-up behaviour.
struct Fixture {
  TempDir dir;
  FakeToolkit tk;
  std::unique_ptr<frm_packet_filter> w;
  std::u16string log;

  // A small log; paging needs lines enough for several pages.
  explicit Fixture(const std::string& cmd_suffix = "", bool with_info = true, int lines = 20) {
    // There is no line break at the end, so the "\r\n" the tests expect after this text is added
    // by the window logic.
    if (with_info) test::write_file(dir.path("info.txt"), "説明\r\n二行目");
    std::string data;
    for (int i = 0; i < lines; ++i) {
      // Three spaces come before the hex text, because a line with fewer is passed over as
      // unreadable.
      data += "t s:1 x " + PacketBuilder(packet_id::kShoutReceived).str("N").str(std::string(60, 'm')).framed() + "\r\n";
    }
    test::write_file(dir.path("cap.txt"), data);
    log = t(dir.path("cap.txt"));
    w = std::make_unique<frm_packet_filter>(tk, t(dir.root().string()), cmd_suffix.empty() ? u"" : t(cmd_suffix));
  }
};

// One quote at the start and one at the end go independently of each other, and quotes in between
// stay: "a" "b" becomes a" "b. A lone quote is both first and last and must give an empty path.
TEST(CommandLineTest, QuoteRules) {
  const std::pair<std::u16string, std::u16string> rows[] = {
      {u"\"/My Logs/cap.txt\"", u"/My Logs/cap.txt"}, {u"\"/a b", u"/a b"}, {u"/a b\"", u"/a b"},
      {u"\"", u""}, {u"", u""}, {u"\"a\" \"b\"", u"a\" \"b"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(command_line_path(in), out);
  // A path split at its blank is joined again with one blank, quotes included, so
  // command_line_path can strip them afterwards.
  EXPECT_EQ(join_arguments({u"\"/My", u"Logs/cap.txt\""}), u"\"/My Logs/cap.txt\"");
}

// A whole Windows command line: the program's name, quoted or up to the
// first blank, and the blanks after it go; the rest is kept as it is.
TEST(CommandLineTest, WindowsProgramNameIsCutOff) {
  // An unclosed quote swallows the whole line. After a closing quote the arguments may follow with
  // no blank between, and blanks at the end of the arguments are kept.
  const std::pair<std::u16string, std::u16string> rows[] = {
      {u"\"C:\\Program Files\\t\\torv-packet-filter.exe\" \"C:\\My Logs\\cap.txt\"", u"\"C:\\My Logs\\cap.txt\""},
      {u"torv-packet-filter.exe  \t C:\\cap.txt", u"C:\\cap.txt"},
      {u"torv-packet-filter.exe", u""},
      {u"\"C:\\t\\torv-packet-filter.exe\"", u""},
      {u"\"C:\\t\\torv-packet-filter.exe\"C:\\cap.txt", u"C:\\cap.txt"},
      {u"\"C:\\unclosed quote", u""},
      {u"x.exe \"a\" \"b\" ", u"\"a\" \"b\" "},
      {u"", u""},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(arguments_of_command_line(in), out);
  // The two steps in the order they are meant to run: first cut off the program's name, then strip
  // the quotes from what is left.
  EXPECT_EQ(command_line_path(arguments_of_command_line(u"p.exe \"C:\\My Logs\\cap.txt\"")), u"C:\\My Logs\\cap.txt");
}

TEST(WindowLogicTest, StartUpWithoutAFileShowsTheInformation) {
  Fixture f;
  f.w->load();
  EXPECT_EQ(f.tk.text, u"説明\r\n二行目\r\n");
  EXPECT_EQ(f.tk.caption[7], u"Torv Packet Filter " TORV_VERSION);
  EXPECT_FALSE(f.tk.enabled[1]);
  EXPECT_FALSE(f.tk.enabled[2]);
  // Without a file the last folder is the program's folder as it was passed in, with no separator
  // added; after a file is opened it ends in one.
  EXPECT_EQ(f.w->last_folder(), t(f.dir.root().string()));
}

TEST(WindowLogicTest, MissingInformationFile) {
  Fixture f("", false);
  f.w->load();
  EXPECT_EQ(f.tk.text, u"ファイル \"" + t(f.dir.root().string()) + kFolderSeparator + u"info.txt\" がありません。\r\n");
}

TEST(WindowLogicTest, InformationFileBesideTheProgramOrInTheInstalledShareFolder) {
  struct Case {
    const char* name;
    bool beside, installed;
    std::u16string shown;  // empty: the not-found message for the place beside the program
  };
  const Case cases[] = {
      {"beside only", true, false, u"beside\r\n"},
      {"installed only", false, true, u"installed\r\n"},
      {"both: beside wins", true, true, u"beside\r\n"},
      {"neither", false, false, u""},
  };
  // Each case gets its own folder, so a file written for one can't be found by the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories(dir.root() / "bin");
    std::filesystem::create_directories(dir.root() / "share" / "torv-packet-filter");
    if (c.beside) test::write_file(dir.path("bin/info.txt"), "beside");
    if (c.installed) test::write_file(dir.path("share/torv-packet-filter/info.txt"), "installed");
    FakeToolkit tk;
    // The program is taken to sit in bin, and the installed file is looked for in the share folder
    // next to bin.
    const std::u16string bin = t((dir.root() / "bin").string());
    frm_packet_filter w(tk, bin, u"");
    w.load();
    EXPECT_EQ(tk.text, c.shown.empty() ? u"ファイル \"" + bin + kFolderSeparator + u"info.txt\" がありません。\r\n" : c.shown);
    // The installed file is rewritten after load() has shown it. The new text appears only where
    // that file is the one in use; where a file lies beside the program, that one still wins.
    if (c.installed) {
      test::write_file(dir.path("share/torv-packet-filter/info.txt"), "changed");
      w.command7_click();
      EXPECT_EQ(tk.text, c.beside ? u"beside\r\n" : u"changed\r\n") << "ver reads the file again";
    }
  }
}

TEST(WindowLogicTest, StartUpWithAQuotedPathRendersIt) {
  Fixture g;
  // The path is known only once the fixture has made its folder, so the window is built a second
  // time with the path as its command line.
  g.w = std::make_unique<frm_packet_filter>(g.tk, t(g.dir.root().string()), u"\"" + g.log + u"\"");
  g.w->load();
  EXPECT_EQ(g.w->current_file(), g.log);
  EXPECT_EQ(g.w->last_folder(), t(g.dir.root().string()) + kFolderSeparator);
  EXPECT_TRUE(g.tk.enabled[1]);
  EXPECT_TRUE(g.tk.enabled[2]);
  // The + 2 covers the "\r\n" after the path. With several pages the text would start with "PAGE n
  // / " instead.
  EXPECT_EQ(g.tk.text.substr(0, g.log.size() + 2), g.log + u"\r\n");  // one page: the header first
  // The rendered text is set between lock and unlock, and the default cursor is back before the
  // unlock.
  EXPECT_EQ(g.tk.events,
            (std::vector<std::string>{"text", "text", "lock", "events", "busy", "text", "default", "unlock"}));
}

// The failed path is the current file: the pane says why, run filter tries
// again, and nothing saves or pages until a render of it works.
TEST(WindowLogicTest, UnreadableStartPathBecomesTheCurrentFileAndSaysWhy) {
  Fixture f;
  const std::u16string gone = t(f.dir.path("nope.txt"));
  f.w = std::make_unique<frm_packet_filter>(f.tk, t(f.dir.root().string()), gone);
  f.w->load();
  EXPECT_EQ(f.w->current_file(), gone);
  EXPECT_EQ(f.tk.text, gone + u"\r\nこのファイルを読めませんでした: ファイルまたはフォルダーがありません\r\n");
  EXPECT_TRUE(f.tk.enabled[command::kRunFilter]);
  EXPECT_FALSE(f.tk.enabled[command::kSave]);
  EXPECT_FALSE(f.tk.busy);
  EXPECT_FALSE(f.tk.pass_running);
  // The file now exists under the failed path, so run filter alone is enough to render it, with no
  // new dialog.
  test::write_file(f.dir.path("nope.txt"), test::read_file(f.dir.path("cap.txt")));
  f.w->command1_click();
  EXPECT_TRUE(f.w->rendered());
  EXPECT_TRUE(f.tk.enabled[command::kSave]);
}

TEST(WindowLogicTest, AFailedOpenAfterARenderDisablesSaveAndPaging) {
  Fixture f("", true, 2000);
  f.w->load();
  f.tk.dialog_answers.push_back(f.log);
  f.w->command4_click();
  ASSERT_TRUE(f.tk.enabled[command::kNext]);
  const std::u16string folder = t(f.dir.root().string());
  // A folder stands in for a file that can be named but not read.
  f.tk.dialog_answers.push_back(folder);
  f.w->command4_click();
  EXPECT_EQ(f.w->current_file(), folder);
  EXPECT_EQ(f.tk.text, folder + u"\r\nこのファイルを読めませんでした: ファイルではなくフォルダーです\r\n");
  for (int n : {command::kSave, command::kPrevious, command::kNext}) EXPECT_FALSE(f.tk.enabled[static_cast<std::size_t>(n)]) << n;
  // The fake doesn't hold back clicks on disabled buttons, so these calls reach the logic, which
  // must itself refuse to save or page: no message, no output file, and the pane still shows the
  // failure.
  f.w->command2_click();
  f.w->command6_click();
  EXPECT_TRUE(f.tk.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(f.dir.path("cap-filtered.txt")));
  EXPECT_EQ(f.tk.text.substr(0, folder.size()), folder);
}

// Whatever arrives during a pass is dropped; exit stops the pass at its next
// report and ends the program.
TEST(WindowLogicTest, InputDuringAPassIsDroppedAndExitStopsIt) {
  Fixture f("", true, 40000);
  f.w->load();
  f.tk.dialog_answers.push_back(f.log);
  f.w->command4_click();
  // load() had no file to render, so this count belongs to the one pass that the open started. At
  // least two reports are needed to tell a stopped pass from a full one.
  const int one_pass = f.tk.progress_reports;
  ASSERT_GE(one_pass, 2);
  int reports = 0;
  f.tk.during_pass = [&] {
    // Only the first report sends input. The later ones are just counted, so a replayed click that
    // started another pass would push reports above one_pass.
    if (++reports > 1) return;
    EXPECT_TRUE(f.tk.pass_running);
    f.w->command6_click();
    f.w->command1_click();
    f.tk.option = 1;
    f.w->option1_click();
    f.w->command2_click();
    f.tk.dialog_answers.push_back(f.log);
    f.w->command4_click();
  };
  f.w->command1_click();
  EXPECT_EQ(reports, one_pass);  // one pass, none replayed
  EXPECT_EQ(f.w->render_state().pages.current, 1);
  EXPECT_TRUE(f.tk.messages.empty());
  // The queued answer is still there, which shows that the open dialog never came up during the
  // pass.
  EXPECT_EQ(f.tk.dialog_answers.size(), 1u);
  EXPECT_FALSE(f.tk.ended);

  reports = 0;
  // Exit is clicked in the first report and the request is visible at once. There is no second
  // report, although a full pass would give one_pass of them.
  f.tk.during_pass = [&] {
    if (++reports == 1) f.w->command3_click();
    EXPECT_TRUE(f.w->stop_requested());
  };
  f.w->command1_click();
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(f.tk.ended);
  EXPECT_FALSE(f.tk.pass_running);
}

TEST(WindowLogicTest, OpenCancelViewSwitchAndPaging) {
  Fixture f("", true, 2000);
  f.w->load();
  f.tk.option = 1;
  f.w->option1_click();  // before a file: only the selection moves
  EXPECT_EQ(f.tk.text, u"説明\r\n二行目\r\n");
  // No answer is queued in dialog_answers, which the fake treats as a cancelled dialog.
  f.w->command4_click();  // cancelled
  EXPECT_EQ(f.w->current_file(), u"");
  f.tk.option = 0;
  f.tk.dialog_answers.push_back(f.log);
  f.w->command4_click();
  EXPECT_EQ(f.tk.dialog_folders.back(), t(f.dir.root().string()));
  ASSERT_EQ(f.w->current_file(), f.log);
  const int pages = f.w->render_state().pages.count;
  // Two steps forward from page 1 need a page 3 to land on.
  ASSERT_GE(pages, 3);
  EXPECT_FALSE(f.tk.enabled[5]);
  EXPECT_TRUE(f.tk.enabled[6]);
  f.w->command6_click();
  f.w->command6_click();
  EXPECT_EQ(f.tk.caption[6], u"次ページ ( 3/ " + t(std::to_string(pages)) + u")");
  EXPECT_TRUE(f.tk.enabled[5]);
  f.w->command1_click();  // run filter goes back to page 1
  EXPECT_EQ(f.w->render_state().pages.current, 1);
  f.w->command6_click();
  f.w->command6_click();
  // The information text replaces the pane but not the page position: it stays at 3, so previous
  // page shows page 2.
  f.w->command7_click();  // ver, then previous page
  EXPECT_EQ(f.tk.text, u"説明\r\n二行目\r\n");
  f.w->command5_click();
  EXPECT_EQ(f.tk.text.substr(0, 9), u"PAGE 2 / ");
  auto before = f.tk.text;
  f.w->command4_click();  // cancel after a render keeps everything
  EXPECT_EQ(f.tk.text, before);
  EXPECT_EQ(f.w->current_file(), f.log);
  f.tk.option = 2;
  f.w->option1_click();
  EXPECT_EQ(f.tk.text, f.log + u"\r\n\r\n");  // the privacy view has nothing for shouts
}

TEST(WindowLogicTest, AllSwitchesUsableBoxes) {
  Fixture f;
  f.w->command8_click();
  for (int i = 0; i < 17; ++i) {
    // Boxes that are disabled or hidden keep the grey value 2; the others go from on to 0 with the
    // first click.
    EXPECT_EQ(f.tk.value[static_cast<std::size_t>(i)], f.tk.box_enabled[static_cast<std::size_t>(i)] && f.tk.box_visible[static_cast<std::size_t>(i)] ? 0 : 2) << i;
  }
  f.w->command8_click();
  EXPECT_EQ(f.tk.value[11], 1);
  EXPECT_EQ(f.tk.value[7], 2);
  // With two boxes off by hand, the next click on ALL brings both back on.
  f.tk.value[0] = 0;  // switched off by hand first
  f.tk.value[3] = 0;
  f.w->command8_click();
  EXPECT_EQ(f.tk.value[3], 1);
  EXPECT_EQ(f.tk.value[0], 1);
}

TEST(WindowLogicTest, SaveShowsTheMessageAfterThePassAndKeepsThePage) {
  Fixture f("", true, 2000);
  f.w->load();
  f.tk.dialog_answers.push_back(f.log);
  f.w->command4_click();
  f.w->command6_click();
  f.tk.events.clear();
  // Box 13 is the shout box and the log holds nothing but shouts, so the saved file is empty. The
  // save goes by the boxes as they are now, not as they were at the render, while the pane keeps
  // its old page 2.
  f.tk.value[13] = 0;
  f.w->command2_click();
  ASSERT_EQ(f.tk.messages.size(), 1u);
  EXPECT_EQ(f.tk.messages[0], t(f.dir.path("cap-filtered.txt")) + u"を保存しました");
  // The message comes after the last progress text but before unlock, and the default cursor is
  // restored last.
  EXPECT_EQ(f.tk.events,
            (std::vector<std::string>{"busy", "text", "lock", "events", "text", "message", "unlock", "default"}));
  EXPECT_EQ(f.tk.text.substr(0, 9), u"PAGE 2 / ");
  EXPECT_EQ(test::read_file(f.dir.path("cap-filtered.txt")), "");

  // A source that vanished since the render pass: the message says so.
  std::filesystem::remove(f.dir.path("cap.txt"));
  f.w->command2_click();
  ASSERT_EQ(f.tk.messages.size(), 2u);
  // The first 13 characters are the fixed sentence of 11 and its "\r\n"; the reason follows them.
  EXPECT_EQ(f.tk.messages[1].substr(0, 13), u"保存できませんでした。\r\n");
  EXPECT_FALSE(f.tk.busy);
}

TEST(WindowLogicTest, ExitEndsTheProgram) {
  Fixture f;
  // With no pass running there is nothing to stop, so exit ends the program at once, even before
  // load().
  f.w->command3_click();
  EXPECT_TRUE(f.tk.ended);
}

}  // namespace
}  // namespace torv
