/*
 * Renders small made-up logs with render_log and checks the pages, captions, counts and learned
 * state left in a RenderState. Logs are built from framed packets and read from a temporary
 * directory or from memory. Where a test passes stretch options, it repeats the render with one
 * thread and with several, and both must meet the same expectations. Several tests render twice
 * into one RenderState, which works because each pass resets it first.
 */
#include "render/render_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "filter/packet_filter.h"
#include "log/log_source.h"
#include "log/log_stream.h"
#include "log/packet_ids.h"
#include "log_generator.h"
#include "render/pager.h"
#include "support/temp_dir.h"

namespace torv {
namespace {

using gen::PacketBuilder;

std::string shout_line(const std::string& message) {
  return "t s:1 x " + PacketBuilder(packet_id::kShoutReceived).str("N").str(message).framed() + "\r\n";
}

TEST(RenderPassTest, EmptyLogIsOnePageWithItsHeader) {
  test::TempDir dir;
  test::write_file(dir.path("log"), "");
  RenderState st;
  ASSERT_TRUE(render_log(dir.path("log"), u"/x/log", View::chat, {}, st).ok);
  EXPECT_EQ(st.pages.count, 1);
  // With a single page the display is the header and a blank line, without the "PAGE n / m" line
  // that a second page brings.
  EXPECT_EQ(page_display(st.pages), u"/x/log\r\n\r\n");
  EXPECT_EQ(previous_caption(st.pages), u"前ページ ( 1/ 1)");
  EXPECT_EQ(next_caption(st.pages), u"次ページ ( 1/ 1)");
  EXPECT_FALSE(previous_enabled(st.pages));
  EXPECT_FALSE(next_enabled(st.pages));
}

TEST(RenderPassTest, PageLimitIsTestedBeforeEveryPacket) {
  test::TempDir dir;
  // Each line renders " r (大) N : " + 100 units + CR LF = 113 units.
  std::string log;
  const std::string m(100, 'a');
  for (int i = 0; i < 200; ++i) log += shout_line(m);
  test::write_file(dir.path("log"), log);
  RenderState st;
  ASSERT_TRUE(render_log(dir.path("log"), u"H", View::chat, {}, st).ok);
  // Header 5 units; a page is closed once it holds 15000 units: after 133 lines (5 + 133 * 113 = 15034).
  ASSERT_EQ(st.pages.count, 2);
  EXPECT_EQ(st.pages.page[0].size(), 5u + 133 * 113);
  // The other 67 of the 200 lines: 5 + 67 * 113 = 7576 units, under the limit, so no third page
  // begins.
  EXPECT_EQ(st.pages.page[1].size(), 5u + 67 * 113);

  // A removed packet still triggers the test, so the last page may hold the header alone.
  test::write_file(dir.path("log2"), log.substr(0, 133 * shout_line(m).size()) +
                                         "t s:1 x " + PacketBuilder(packet_id::kOpenChatSent).str("x").framed() + "\r\n");
  FilterSettings no_open;
  // With this box off the open chat packet at the end of log2 adds no text. The 133 shouts before
  // it have already filled page 1 to 15034 units, so meeting the packet is enough to begin page 2.
  no_open.value[box::kOpen] = 0;
  ASSERT_TRUE(render_log(dir.path("log2"), u"H", View::chat, no_open, st).ok);
  ASSERT_EQ(st.pages.count, 2);
  EXPECT_EQ(st.pages.page[1], u"H\r\n\r\n");

  // Pages are numbered from 1 here, while pages.page is indexed from 0.
  st.pages.current = 2;
  EXPECT_EQ(page_display(st.pages).substr(0, 12), u"PAGE 2 / 2\r\n");
  EXPECT_EQ(previous_caption(st.pages), u"前ページ ( 2/ 2)");
  EXPECT_TRUE(previous_enabled(st.pages));
  EXPECT_FALSE(next_enabled(st.pages));
}

TEST(RenderPassTest, AHeaderPastTheLimitGivesEveryPacketReadAPage) {
  // Packets that add no text run together on their way to the page thread;
  // each of them still begins a page here.
  std::string log;
  int packets = 0;
  for (int i = 0; i < 400; ++i, ++packets) {
    log += i % 5 == 0 ? shout_line("m") : "t s:1 x " + PacketBuilder(9999).dword(i).framed() + "\r\n";
  }
  const MemorySource in(log);
  // With its two line ends the header takes 15004 units, so a page is full before it holds any
  // packet.
  const std::u16string header(15000, u'h');
  RenderState one, many;
  ASSERT_TRUE(render_log(in, header, View::chat, {}, one, {}, LogReader::kDefaultMaxLineBytes, {1, 4096}).ok);
  ASSERT_TRUE(render_log(in, header, View::chat, {}, many, {}, LogReader::kDefaultMaxLineBytes, {3, 4096}).ok);
  // The first page holds the header alone, then each of the 400 packets closes the page before it:
  // 401 pages.
  EXPECT_EQ(one.pages.count, packets + 1);
  EXPECT_EQ(many.pages.count, one.pages.count);
  EXPECT_TRUE(many.pages.page == one.pages.page);
}

TEST(RenderPassTest, NoLimitOnPages) {
  test::TempDir dir;
  std::string log;
  const std::string m(240, 'a');
  std::string one = shout_line(m);
  // A line renders as 11 + 240 + 2 = 253 units, so a page closes after 60 lines (5 + 60 * 253 =
  // 15185). The 62124 lines therefore give about 1036 pages, a little over the 1000 asked for
  // below.
  for (int i = 0; i < 62 * 1002; ++i) log += one;
  test::write_file(dir.path("log"), log);
  RenderState st;
  ASSERT_TRUE(render_log(dir.path("log"), u"H", View::chat, {}, st).ok);
  EXPECT_GT(st.pages.count, 1000);
}

TEST(RenderPassTest, EachPassStartsFromAResetState) {
  test::TempDir dir;
  std::string log = "t s:1 x " + PacketBuilder(packet_id::kOwnCharacter).dword(3).dword(4).dword(0).byte(0).str("ミナト").framed() +
                    "\r\n";
  test::write_file(dir.path("log"), log);
  test::write_file(dir.path("empty"), "");
  RenderState st;
  ASSERT_TRUE(render_log(dir.path("log"), u"H", View::chat, {}, st).ok);
  EXPECT_EQ(st.dpname, u"ミナト");
  EXPECT_EQ(st.own.myid, 3);
  // Slot 0 shows that the own character's packet also teaches the directory, as its first entry.
  EXPECT_EQ(st.directory.get_svid(3), 0);
  // The same state goes in again. An empty log teaches nothing, so the values below can only come
  // from the reset, not from packets.
  ASSERT_TRUE(render_log(dir.path("empty"), u"H", View::chat, {}, st).ok);
  EXPECT_EQ(st.dpname, u"不明");
  EXPECT_EQ(st.own.myname, u"不明");
  EXPECT_EQ(st.own.myid, 0);
  EXPECT_EQ(st.directory.get_svid(3), -1);
}

TEST(RenderPassTest, UnreadableLogSaysWhy) {
  RenderState st;
  RenderResult r = render_log("/no/such/log", u"H", View::chat, {}, st);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
}

TEST(RenderPassTest, ProgressRisesToTheFileSize) {
  // The window's progress bar follows this, in one pass and in stretches.
  test::TempDir dir;
  gen::Options g;
  g.lines = 3000;
  test::write_file(dir.path("log"), gen::generate_text(g));
  const auto size = std::filesystem::file_size(dir.path("log"));
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    std::vector<std::uint64_t> done;
    RenderState st;
    auto progress = [&](std::uint64_t d, std::uint64_t total) {
      EXPECT_EQ(total, size);
      done.push_back(d);
    };
    ASSERT_TRUE(render_log(dir.path("log"), u"h", View::chat, FilterSettings{}, st, progress,
                           LogReader::kDefaultMaxLineBytes, {threads, 4096})
                    .ok);
    ASSERT_FALSE(done.empty());
    // Equal neighbours pass too: progress may repeat a value but must not go back, even when
    // several threads read.
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), size);
    // Small regions of 4096 bytes must give many reports on the way, not just one at the end. With
    // one thread only the order and the final value are checked.
    if (threads > 1) {
      EXPECT_GT(done.size(), 10u);
    }
  }
}

// A packet is asked whether it is too long to frame only once it is near the
// limit: packets masked to just under, at and past it are shown or left out
// exactly as the framing of the filter's own text says.
TEST(RenderPassTest, PacketsMaskedPastTheFramingAreLeftOutExactlyThere) {
  test::TempDir dir;
  FilterSettings privacy_off;
  privacy_off.value[box::kPrivacy] = 0;
  std::string log;
  std::uint64_t too_long = 0, shown = 0;
  for (int skip = 32700; skip <= 32761; ++skip) {  // 32761: the longest a length prefix frames
    gen::PacketBuilder b(packet_id::kShoutReceived);
    b.str("N").str("m").skip(skip);
    FieldCursor c;
    c.pa = b.body();
    // A fresh character for each packet, so that nothing carries over from one reference text to
    // the next.
    OwnCharacter own;
    const std::string& masked = filter(c, privacy_off, 1, own);
    ASSERT_FALSE(masked.empty());
    // The limit applies to the masked text once framed, not to the packet as read, so the
    // reference measures the filter's result. Each of the 62 packets falls in exactly one of the
    // two counts.
    if (LogWriter::framed_bytes(masked) > LogWriter::kMaxPacketBytes) ++too_long;
    else ++shown;
    log += "t s:1 x " + b.framed() + "\r\n";
  }
  // Both counts must be above zero, or the skips would not cross the limit and the renders below
  // would prove nothing about it.
  ASSERT_GT(too_long, 0u);
  ASSERT_GT(shown, 0u);
  test::write_file(dir.path("log"), log);
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    StretchOptions stretches;
    stretches.threads = threads;
    stretches.region_bytes = 200000;
    RenderState st;
    const RenderResult r = render_log(dir.path("log"), u"H", View::chat, privacy_off, st, {},
                                      LogReader::kDefaultMaxLineBytes, stretches);
    ASSERT_TRUE(r.ok);
    // A packet left out is counted once here and once among the problems, and is missing from the
    // kept ones, whatever the number of threads.
    EXPECT_EQ(r.report.left_out, too_long);
    EXPECT_EQ(r.kept, shown);
    EXPECT_EQ(r.problems.total, too_long);
  }
}

}  // namespace
}  // namespace torv
