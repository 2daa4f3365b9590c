// The report of a save and of a render counts exactly what the generator put
// into the log and the boxes take out: a tally worked out from the
// generator's own record of each packet, never from the filter's code. Read
// in one pass and in tiny stretches on several threads, where only the
// readings that stand may count.
#include <gtest/gtest.h>

#include "filter/filtered_save.h"
#include "log/packet_ids.h"
#include "log_generator.h"
#include "log_tally.h"
#include "render/render_pass.h"
#include "support/temp_dir.h"

namespace torv {
namespace {

using test::TempDir;

FilterSettings boxes_off(std::initializer_list<int> off) {
  FilterSettings s;
  for (int b : off) s.value[static_cast<std::size_t>(b)] = 0;
  return s;
}

// Every count by name, so that a difference shows which count it is.
std::string describe(const PassReport& r) {
  std::string out;
  auto put = [&out](std::string_view key, std::uint64_t n) {
    out += key;
    out += '=';
    out += std::to_string(n);
    out += ' ';
  };
  put("read", r.packets_read);
  put("written", r.packets_written);
  put("left_out", r.left_out);
  for (std::size_t i = 0; i < kCategoryCount; ++i) put(kCategoryKeys[i], r.removed[i]);
  out += '\n';
  for (std::size_t i = 0; i < kReplacementCount; ++i) put(kReplacementKeys[i], r.replaced[i]);
  out += '\n';
  put("own_name_replaced", r.own_name_replaced);
  put("own_name_left", r.own_name_left);
  put("lines_passed_over", r.lines_passed_over);
  return out;
}

struct Case {
  std::uint64_t seed;
  std::uint64_t lines;
  bool lf;
  std::initializer_list<int> off;
  gen::Mix mix = gen::Mix::full;
  gen::Shape shape = gen::Shape::normal;
};

const Case kCases[] = {
    {1, 600, false, {}},                                  // start values: only the password
    {2, 600, false, {box::kPrivacy}},                     // every kind of personal field
    {3, 600, true, {box::kOwnName}},                      // own name inside messages only
    {4, 900, false, {box::kPrivacy, box::kOwnName}},      // both: system texts win over the own name
    {5, 600, false, {0, 1, 3, 4, 5, 6, 8, 13, 14}},       // every chat category removed
    {6, 900, true, {0, 5, 13, box::kPrivacy, box::kOwnName}},  // some removed, the rest masked
    {7, 1500, false, {1, 14, box::kOwnName}},
    // Long lines of many packets, and lines whose packets the filter leaves as they are.
    {8, 1500, false, {box::kPrivacy, box::kOwnName}, gen::Mix::bench},
    {9, 1500, false, {3, 4}, gen::Mix::bench},
    {10, 2000, false, {0, box::kOwnName}, gen::Mix::full, gen::Shape::huge_line},
};

TEST(PassReportTest, CountsEqualTheGeneratorsTally) {
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    std::vector<gen::PacketFact> facts;
    gen::Options g;
    g.seed = c.seed;
    g.lines = c.lines;
    g.line_feed_only = c.lf;
    g.mix = c.mix;
    g.shape = c.shape;
    g.facts = &facts;
    test::write_file(dir.path("in.log"), gen::generate_text(g));
    const FilterSettings s = boxes_off(c.off);
    std::string last_own = "不明";
    for (const auto& f : facts) {
      if (f.own) last_own = *f.own;
    }
    const PassReport for_render = gen::tally(facts, s, "不明");
    // A save starts from the own name that a render of the same file left.
    const PassReport for_save = gen::tally(facts, s, last_own);
    ASSERT_GE(for_render.packets_read, c.lines);

    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      StretchOptions o;
      o.threads = threads;
      o.region_bytes = 2048;
      std::string error;
      OwnCharacter own = own_character_after_pass(dir.path("in.log"), &error, o);
      SaveResult saved = save_filtered(dir.path("in.log"), dir.path("out.log"), s, own, create_output_file, o,
                                       LogReader::kDefaultMaxLineBytes, {}, true);
      ASSERT_TRUE(saved.ok) << saved.error;
      EXPECT_EQ(describe(saved.report), describe(for_save));

      const View view = static_cast<View>(c.seed % 4);
      RenderState st;
      RenderResult rendered =
          render_log(dir.path("in.log"), u"h", view, s, st, {}, LogReader::kDefaultMaxLineBytes, o, true);
      ASSERT_TRUE(rendered.ok);
      EXPECT_EQ(describe(rendered.report), describe(for_render));
    }
  }
}

// Lines that carry no packet, counted whether the reader reports them or not;
// a packet that masking would make too long is left out, and none of what
// was masked in it counts.
TEST(PassReportTest, LinesPassedOverAndPacketsLeftOut) {
  TempDir dir;
  gen::PacketBuilder shout(packet_id::kShoutReceived);
  shout.str("N").str("m").skip(32760);  // one byte short of the limit until its name is masked
  const std::string log = "no spaces\r\n" "a b:1 c \r\n" "a b:1 c " + shout.framed() + "\r\n" +
                          "a b:1 c " + gen::PacketBuilder(packet_id::kBlockSent).str("ソラ").framed() + "\r\n";
  test::write_file(dir.path("in.log"), log);
  const FilterSettings s = boxes_off({box::kPrivacy});
  OwnCharacter own;
  SaveResult saved = save_filtered(dir.path("in.log"), dir.path("out.log"), s, own);
  ASSERT_TRUE(saved.ok);
  RenderState st;
  RenderResult rendered = render_log(dir.path("in.log"), u"h", View::privacy, s, st);
  for (const PassReport& r : {saved.report, rendered.report}) {
    EXPECT_EQ(r.lines_passed_over, 2u);
    EXPECT_EQ(r.packets_read, 2u);
    EXPECT_EQ(r.packets_written, 1u);
    EXPECT_EQ(r.left_out, 1u);
    EXPECT_EQ(r.replaced_total(), 1u);
    EXPECT_EQ(r.replaced_of(Replacement::char_name), 1u);
  }
}

}  // namespace
}  // namespace torv
