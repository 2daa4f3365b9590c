// The find bar and the export of a view, through the window's logic on the
// fake toolkit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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
using test::FakeToolkit;
using test::TempDir;

std::u16string t(const std::string& s) { return text_from_utf8(s); }

// 1200 shouts over several pages; a few of them carry marks to find.
struct Fixture {
  TempDir dir;
  FakeToolkit tk;
  std::unique_ptr<frm_packet_filter> w;
  std::string path;

  Fixture() {
    std::string data;
    for (int i = 0; i < 1200; ++i) {
      std::string m(60, 'm');
      if (i == 3) m = "目印 one";
      if (i == 600) m = "目印 two 目印 three Abc";
      if (i == 1100) m = "目印 four";
      data += "t s:1 x " + PacketBuilder(packet_id::kShoutReceived).str("N").str(m).framed() + "\r\n";
    }
    path = dir.path("cap.txt");
    test::write_file(path, data);
    w = std::make_unique<frm_packet_filter>(tk, t(dir.root().string()), t(path));
    w->load();
  }
  std::int32_t page() const { return w->render_state().pages.current; }
};

TEST(FindTest, NextAndPreviousAcrossPagesWrapAround) {
  Fixture f;
  ASSERT_GE(f.w->render_state().pages.count, 3);
  f.w->find_open();
  EXPECT_TRUE(f.tk.find_bar);
  struct Step {
    bool forward;
    const char16_t* status;
    const char16_t* after;  // what follows the selection on the page shown
  };
  const Step steps[] = {
      {true, u"1 / 4", u" one"},    {true, u"2 / 4", u" two"},   {true, u"3 / 4", u" three"},
      {true, u"4 / 4", u" four"},   {true, u"1 / 4", u" one"},   // round to the first
      {false, u"4 / 4", u" four"},  {false, u"3 / 4", u" three"},
  };
  std::int32_t first_page = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.status, s.status + 5));
    if (s.forward) f.w->find_next(u"目印", false);
    else f.w->find_previous(u"目印", false);
    EXPECT_EQ(f.tk.find_status, s.status);
    EXPECT_EQ(f.tk.selection(), u"目印");
    EXPECT_EQ(f.tk.text.substr(f.tk.selected_at + 2, std::u16string_view(s.after).size()), s.after);
    if (!first_page) first_page = f.page();
  }
  EXPECT_EQ(first_page, 1);
  EXPECT_GT(f.page(), 1);  // the page that holds the match is shown
  EXPECT_TRUE(f.tk.text.starts_with(u"PAGE"));
}

TEST(FindTest, NothingFoundLeavesThePage) {
  Fixture f;
  f.w->command6_click();
  const auto shown = f.tk.text;
  for (const char16_t* pattern : {u"見つからない", u"\r\nPAGE", u"abc", u"ＡＢＣ"}) {
    f.w->find_next(pattern, false);
    EXPECT_EQ(f.tk.find_status, u"見つかりません");
    EXPECT_EQ(f.page(), 2);
    EXPECT_EQ(f.tk.text, shown);
  }
  f.w->find_next(u"", false);  // an empty pattern finds nothing and says nothing
  EXPECT_EQ(f.tk.find_status, u"");
  EXPECT_EQ(f.page(), 2);
}

TEST(FindTest, IgnoringAsciiCaseAndTheLinesOfThePage) {
  Fixture f;
  // The page header and the PAGE line are text of the page like the rest;
  // a new search begins on the page shown.
  const auto pages = std::to_string(f.w->render_state().pages.count);
  f.w->find_next(u"PAGE", false);
  EXPECT_EQ(f.tk.find_status, t("1 / " + pages));
  f.w->find_previous(u"cap.txt\r\n\r\n", false);
  EXPECT_EQ(f.tk.find_status, t("1 / " + pages));
  f.w->find_previous(u"cap.txt\r\n\r\n", false);
  EXPECT_EQ(f.tk.find_status, t(pages + " / " + pages));
  EXPECT_EQ(f.page(), f.w->render_state().pages.count);
  f.w->find_next(u"abc", true);
  EXPECT_EQ(f.tk.find_status, u"1 / 1");
  EXPECT_EQ(f.tk.selection(), u"Abc");
}

std::string run_render(const std::string& log, const std::string& view, const std::string& out) {
  const std::string quiet = out + ".messages";
  if (test::run_program(TORV_FILTER_PATH, {"render", log, "--view", view, "-o", out}, quiet, quiet) != 0) {
    return "(render failed)";
  }
  return test::read_file(out);
}

TEST(ExportTest, WritesEveryPageAsRenderDoes) {
  Fixture f;
  for (int view : {0, 1}) {
    const std::string word = view == 0 ? "chat" : "event";
    SCOPED_TRACE(word);
    f.tk.option = view;
    f.w->option1_click();
    f.w->command6_click();
    f.tk.messages.clear();
    f.w->export_view();
    const std::string target = f.dir.path("cap-" + word + ".txt");
    ASSERT_EQ(f.tk.messages.size(), 1u);
    EXPECT_EQ(f.tk.messages[0], t(target) + u"を保存しました");
    EXPECT_EQ(test::read_file(target), run_render(f.path, word, f.dir.path("by-render.txt")));
    EXPECT_EQ(f.page(), view == 0 ? 2 : 1);  // the page shown stays
  }
  std::filesystem::remove(f.dir.path("cap-event.txt"));
  std::filesystem::create_directory(f.dir.path("cap-event.txt"));
  f.tk.messages.clear();
  f.w->export_view();
  ASSERT_EQ(f.tk.messages.size(), 1u);
  EXPECT_TRUE(f.tk.messages[0].starts_with(u"保存できませんでした。")) << text_to_utf8(f.tk.messages[0]);
}

}  // namespace
}  // namespace torv
