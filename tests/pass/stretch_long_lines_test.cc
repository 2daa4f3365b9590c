// Lines longer than a reading thread hands over, split among stretches: the
// save, the driver and the render give what one pass gives.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "echo_work.h"
#include "log/packet_ids.h"
#include "log_generator.h"
#include "pass/stretch_pass.h"
#include "render/render_pass.h"
#include "stretch_rounds.h"

namespace torv {
namespace {

using stretch_pass_test::EchoWork;
using stretch_pass_test::save;
using stretch_pass_test::Saved;
using test::TempDir;

// Lines longer than a reading thread hands over, among ordinary lines: at
// the file's start, inside a stretch, in a row, one an open packet runs into,
// one whose last packet runs on into the next line, one the own character is
// set in, one with a stray byte, and one at the end with no line end; one shorter line is longer
// than a stretch's read buffer but is kept. Regions far shorter than the
// lines put region starts inside them.
std::string log_with_long_lines() {
  gen::Options g;
  g.seed = 21;
  g.lines = 150;
  g.mix = gen::Mix::full;
  const std::string ordinary = gen::generate_text(g);
  const std::size_t third = ordinary.find("\r\n", ordinary.size() / 3) + 2;
  const std::size_t two_thirds = ordinary.find("\r\n", 2 * ordinary.size() / 3) + 2;
  const std::string pre = "12:00:00.000 srv:13000 S ";
  auto chat = [](std::size_t bytes, std::string middle = {}, std::size_t at = 2) {
    std::string hex;
    for (int i = 0; hex.size() < bytes; ++i) {
      hex += gen::PacketBuilder(packet_id::kOpenChatReceived).dword(1 + i % 7).str("ソラ and Ann " + std::to_string(i)).framed();
      if (!middle.empty() && hex.size() > bytes / at) hex += std::exchange(middle, {});
    }
    return hex;
  };
  const std::string own =
      gen::PacketBuilder(packet_id::kOwnCharacter).dword(3).dword(500003).dword(0).byte(1).str("Ann").framed();
  const std::size_t long_line = LogReader::kHandOverBytes + (LogReader::kHandOverBytes >> 3);
  const std::string open = gen::PacketBuilder(packet_id::kOpenChatSent).str("across the line end").framed();
  std::string log = pre + chat(long_line) + "\r\n";
  log += ordinary.substr(0, third);
  // Cut in several parts, the own character set in the first: the parts
  // behind it show the own name masked whichever thread reads them.
  log += pre + chat(3 * long_line, own, 8) + "\r\n" + pre + chat(long_line) + "\r\n";
  log += pre + chat(300 << 10) + "\r\n" + pre + chat(2 * long_line, "Z") + "\r\n";
  // A length with the top bit set drops the rest of its line.
  log += pre + chat(2 * long_line, "8123") + "\r\n";
  log += pre + open.substr(0, 20) + "\r\n" + pre + open.substr(20) + chat(long_line) + "\r\n";
  log += ordinary.substr(third, two_thirds - third);
  log += pre + chat(long_line) + open.substr(0, 30) + "\r\n" + pre + open.substr(30) + "\r\n";
  log += ordinary.substr(two_thirds);
  return log + pre + chat(long_line);
}

// Reads inside [from, to) on threads other than the caller's are slow, so
// that the calling thread reads parts of a long line there itself.
class SlowHelpers final : public LogSource {
 public:
  SlowHelpers(const LogSource& inner, std::uint64_t from, std::uint64_t to)
      : LogSource(inner.name()), inner_(inner), from_(from), to_(to) {}
  std::uint64_t size() const override { return inner_.size(); }
  bool read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got,
               std::string* error) const override {
    if (std::this_thread::get_id() != caller_ && offset < to_ && offset + size > from_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return inner_.read_at(offset, data, size, got, error);
  }
  bool unchanged(std::string* error) const override { return inner_.unchanged(error); }

 private:
  const LogSource& inner_;
  std::uint64_t from_, to_;
  std::thread::id caller_ = std::this_thread::get_id();
};

TEST(StretchPassTest, LongLinesInsideStretchesEqualOnePass) {
  TempDir dir;
  const std::string text = log_with_long_lines();
  const MemorySource in(text);
  // The line the own character is set in.
  const std::string own_hex =
      gen::PacketBuilder(packet_id::kOwnCharacter).dword(3).dword(500003).dword(0).byte(1).str("Ann").framed();
  const std::size_t own_at = text.find(own_hex);
  ASSERT_NE(own_at, std::string::npos);
  const SlowHelpers slow(in, text.rfind('\n', own_at) + 1, text.find('\r', own_at));
  FilterSettings masked;
  masked.value[box::kPrivacy] = masked.value[box::kOwnName] = 0;
  // Lines whose packets are all removed leave nothing, not even a prefix.
  FilterSettings no_open = masked;
  no_open.value[box::kOpen] = 0;
  const std::pair<const char*, FilterSettings> cases[] = {
      {"start values", {}}, {"masked", masked}, {"no open chat", no_open}};
  for (const auto& [name, settings] : cases) {
    SCOPED_TRACE(name);
    const StretchOptions one{1, 100 << 10}, many{4, 100 << 10};
    const Saved a = save(dir, in, settings, OwnCharacter{}, one, true);
    const Saved b = save(dir, in, settings, OwnCharacter{}, many, true);
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.bytes, a.bytes);
    EXPECT_EQ(b.problems, a.problems);
    EXPECT_EQ(b.own, a.own);
    EXPECT_TRUE(b.report == a.report);
    EchoWork a_echo, b_echo;
    ASSERT_TRUE(run_stretch_pass(in, a_echo, std::size_t{5}, one).ok);
    ASSERT_TRUE(run_stretch_pass(in, b_echo, std::size_t{5}, many).ok);
    EXPECT_TRUE(b_echo.order_kept);
    EXPECT_EQ(b_echo.seen, a_echo.seen);
    // A line limit below the longest lines passes them over. On two threads
    // the calling thread reads regions too, long lines among them.
    const StretchOptions two{2, 100 << 10};
    for (std::size_t limit : {LogReader::kDefaultMaxLineBytes, std::size_t{2} << 20}) {
      for (View view : {View::chat, View::name}) {
        if (view == View::name && limit != LogReader::kDefaultMaxLineBytes) continue;
        for (const StretchOptions* split : {&many, &two}) {
          SCOPED_TRACE(split->threads);
          RenderState a_st, b_st;
          const RenderResult a_r = render_log(in, u"h", view, settings, a_st, {}, limit, one, true);
          const RenderResult b_r = render_log(in, u"h", view, settings, b_st, {}, limit, *split, true);
          ASSERT_TRUE(a_r.ok);
          ASSERT_TRUE(b_r.ok);
          EXPECT_EQ(b_st.pages.page, a_st.pages.page);
          EXPECT_EQ(b_st.pages.count, a_st.pages.count);
          EXPECT_EQ(b_st.own, a_st.own);
          EXPECT_EQ(b_r.problems.total, a_r.problems.total);
        }
      }
    }
    RenderState a_st, b_st;
    ASSERT_TRUE(render_log(in, u"h", View::chat, settings, a_st, {}, LogReader::kDefaultMaxLineBytes, one, true).ok);
    ASSERT_TRUE(render_log(slow, u"h", View::chat, settings, b_st, {}, LogReader::kDefaultMaxLineBytes, two, true).ok);
    EXPECT_EQ(b_st.pages.page, a_st.pages.page);
    EXPECT_EQ(b_st.own, a_st.own);
  }
}

}  // namespace
}  // namespace torv
