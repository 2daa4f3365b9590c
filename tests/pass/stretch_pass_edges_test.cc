// Split passes at their edges: reading threads that run out of memory, and
// a page filled just before a removed packet.
#include <gtest/gtest.h>

#include <new>
#include <random>
#include <thread>

#include "log/packet_ids.h"
#include "log_generator.h"
#include "pass/stretch_pass.h"
#include "render/render_pass.h"
#include "stretch_rounds.h"

namespace torv {
namespace {

using stretch_pass_test::make_round;
using stretch_pass_test::Round;
using stretch_pass_test::save;
using stretch_pass_test::Saved;
using test::TempDir;

// Every read on a thread other than the caller's runs out of memory.
class StarvedReaders final : public LogSource {
 public:
  explicit StarvedReaders(const LogSource& inner) : LogSource(inner.name()), inner_(inner) {}
  std::uint64_t size() const override { return inner_.size(); }
  bool read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got,
               std::string* error) const override {
    if (std::this_thread::get_id() != caller_) throw std::bad_alloc();
    return inner_.read_at(offset, data, size, got, error);
  }
  bool unchanged(std::string* error) const override { return inner_.unchanged(error); }

 private:
  const LogSource& inner_;
  std::thread::id caller_ = std::this_thread::get_id();
};

TEST(StretchPassTest, ReadingThreadsOutOfMemoryLeaveThePassToTheCaller) {
  std::mt19937 rng(3);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    const Round r = make_round(round, rng, 300);
    const MemorySource in(r.log);
    const StarvedReaders starved(in);
    const Saved one = save(dir, in, r.settings, r.own_in, StretchOptions{1, r.split.region_bytes});
    const Saved many = save(dir, starved, r.settings, r.own_in, r.split);
    ASSERT_TRUE(one.ok);
    ASSERT_TRUE(many.ok);
    EXPECT_EQ(many.bytes, one.bytes);
    EXPECT_TRUE(many.report == one.report);

    RenderState one_st, many_st;
    ASSERT_TRUE(render_log(in, u"h", View::chat, r.settings, one_st, {}, LogReader::kDefaultMaxLineBytes,
                           StretchOptions{1, r.split.region_bytes})
                    .ok);
    ASSERT_TRUE(
        render_log(starved, u"h", View::chat, r.settings, many_st, {}, LogReader::kDefaultMaxLineBytes, r.split).ok);
    EXPECT_EQ(many_st.pages.page, one_st.pages.page);
  }
}

TEST(StretchPassTest, PageCheckRunsBeforeEveryPacketReadShownOrNot) {
  // A page filled by the last packet shown, followed only by a removed
  // packet, still opens a new page: 71 lines of 214 units pass the limit.
  std::string log;
  for (int i = 0; i < 71; ++i) {
    log += "t a:1 S " + gen::PacketBuilder(packet_id::kSystemMessage00BF).dword(0).str(std::string(200, 'a')).framed() +
           "\r\n";
  }
  log += "t a:1 S " + gen::PacketBuilder(packet_id::kOpenChatSent).str("bye").framed() + "\r\n";
  const MemorySource in(log);
  FilterSettings s;
  s.value[box::kOpen] = 0;
  RenderState one_st, many_st;
  render_log(in, u"h", View::chat, s, one_st, {}, LogReader::kDefaultMaxLineBytes, {1, 300});
  render_log(in, u"h", View::chat, s, many_st, {}, LogReader::kDefaultMaxLineBytes, {3, 300});
  EXPECT_EQ(one_st.pages.count, 2);
  EXPECT_EQ(many_st.pages.page, one_st.pages.page);
}

}  // namespace
}  // namespace torv
