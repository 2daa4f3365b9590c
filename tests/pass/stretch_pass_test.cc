// A pass read in stretches on several threads must give, byte for byte, what
// one pass from the start gives: the driver itself, then the save (the same
// file, the same problems on the same lines, the same own character) and the
// render. Tiny regions put stretch ends everywhere,
// inside packets that cross lines and next to every kind of broken line.
#include <gtest/gtest.h>

#include <random>

#include "echo_work.h"
#include "log/hex.h"
#include "log/packet_ids.h"
#include "pass/stretch_pass.h"
#include "render/render_pass.h"
#include "stretch_rounds.h"

namespace torv {
namespace {

using stretch_pass_test::EchoWork;
using stretch_pass_test::make_round;
using stretch_pass_test::Round;
using stretch_pass_test::save;
using stretch_pass_test::Saved;
using stretch_pass_test::Seen;
using test::TempDir;

// Packets a reader cuts from the whole file, counted apart from any pass.
std::uint64_t packets_in(const LogSource& log) {
  LogStreamState state;
  LogReader reader(state);
  reader.open_input(log);
  std::string pa;
  std::uint64_t n = 0;
  while (!reader.input_ended()) n += reader.next_packet(pa);
  return n;
}

TEST(StretchPassTest, DriverHandsOverWhatOneReaderSees) {
  std::mt19937 rng(3);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const Round r = make_round(round, rng, 300);
    const MemorySource in(r.log);
    std::vector<Seen> expected;
    {
      LogStreamState state;
      LogReader reader(state);
      reader.open_input(in);
      std::string pa;
      std::size_t own = 5;
      while (!reader.input_ended()) {
        reader.next_packet(pa);
        const std::int16_t id = pa.size() >= 4 ? hex_to_integer(std::string_view(pa).substr(0, 4)) : -1;
        if (id == packet_id::kOwnCharacter) own = pa.size();
        expected.push_back({id, own});
      }
    }
    // The last: two threads, the calling thread reading the regions its
    // worker did not claim.
    const StretchOptions ways[] = {{1, r.split.region_bytes}, r.split, {2, r.split.region_bytes}};
    for (const StretchOptions& o : ways) {
      EchoWork work;
      work.calling_thread_reads = &o == &ways[2];
      work.slow_accept = work.calling_thread_reads && round % 2 == 0;
      const auto pass = run_stretch_pass(in, work, std::size_t{5}, o);
      ASSERT_TRUE(pass.ok) << pass.error;
      EXPECT_TRUE(work.order_kept);
      EXPECT_EQ(work.seen, expected);
      EXPECT_EQ(pass.counters.packets, expected.size());
      EXPECT_EQ(pass.state, expected.empty() ? 5 : expected.back().state);
    }
  }
}

TEST(StretchPassTest, SplitSaveEqualsOnePass) {
  std::mt19937 rng(5);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    const Round r = make_round(round, rng, 300);
    const MemorySource in(r.log);

    // Counting the own name left makes the own character matter to every stretch.
    const bool own_left = round % 3 == 1;
    const Saved one = save(dir, in, r.settings, r.own_in, StretchOptions{1, r.split.region_bytes}, own_left);
    const Saved many = save(dir, in, r.settings, r.own_in, r.split, own_left);
    ASSERT_TRUE(one.ok);
    ASSERT_TRUE(many.ok);
    EXPECT_EQ(many.bytes, one.bytes);
    EXPECT_EQ(many.problems, one.problems);
    EXPECT_EQ(many.problem_total, one.problem_total);
    EXPECT_EQ(many.own, one.own);
    EXPECT_TRUE(many.report == one.report);  // only the readings that stand count
    EXPECT_EQ(one.report.packets_read, packets_in(in));

    std::string e1, e2;
    EXPECT_EQ(own_character_after_pass(in, &e2, r.split),
              own_character_after_pass(in, &e1, StretchOptions{1, r.split.region_bytes}));
  }
}

TEST(StretchPassTest, SplitRenderEqualsOnePass) {
  std::mt19937 rng(9);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    // Long enough for many pages, so page ends meet stretch ends.
    const Round r = make_round(round, rng, 2000);
    const MemorySource in(r.log);
    const View view = static_cast<View>(round % 4);
    RenderState one_st, many_st;
    // Half the split renders keep no finished page in memory.
    if (round % 2 == 1) many_st.pages.page.memory_bytes = 0;
    // Counting the own name left makes the own character matter to every stretch.
    const bool own_left = round % 3 == 1;
    RenderResult one = render_log(in, u"h", view, r.settings, one_st, {}, LogReader::kDefaultMaxLineBytes,
                                  StretchOptions{1, r.split.region_bytes}, own_left);
    RenderResult many =
        render_log(in, u"h", view, r.settings, many_st, {}, LogReader::kDefaultMaxLineBytes, r.split, own_left);
    ASSERT_TRUE(one.ok);
    ASSERT_TRUE(many.ok);
    EXPECT_EQ(many_st.pages.page, one_st.pages.page);
    EXPECT_EQ(many_st.pages.count, one_st.pages.count);
    EXPECT_EQ(many.kept, one.kept);
    EXPECT_TRUE(many.report == one.report);
    EXPECT_EQ(many.problems.total, one.problems.total);
    EXPECT_EQ(many_st.own, one_st.own);
    EXPECT_EQ(many_st.dpname, one_st.dpname);
    ASSERT_EQ(many_st.directory.count(), one_st.directory.count());
    for (std::size_t k = 0; k < one_st.directory.count(); ++k) {
      EXPECT_EQ(many_st.directory.name_at(static_cast<std::int32_t>(k)),
                one_st.directory.name_at(static_cast<std::int32_t>(k)));
    }
  }
}

}  // namespace
}  // namespace torv
