// A save or a render asked to stop ends at once, fails, and leaves nothing
// behind; the window relies on it to close during a pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "filter/filtered_save.h"
#include "log_generator.h"
#include "render/render_pass.h"
#include "support/temp_dir.h"

namespace torv {
namespace {

// Runs saves and renders of a large generated log, once per entry in the case table, and watches
// them through their progress callback. The stopping tests raise a shared flag from inside the
// first report, then check the error and the number of reports. The remaining test never raises
// the flag and checks the reported numbers themselves. Each test writes its input once into its
// own temporary directory and reads it again for each case.
struct Case {
  const char* name;
  StretchOptions split;
};

// Progress comes with each stretch taken, so the log is large enough for a
// few reports either way.
const Case kCases[] = {{"one pass", {1, 4096}}, {"stretches", {3, 4096}}};

std::string big_log() {
  gen::Options g;
  g.lines = 60000;
  return gen::generate_text(g);
}

TEST(PassStopTest, SaveStopsAtTheReportAndKeepsTheOldTarget) {
  test::TempDir dir;
  test::write_file(dir.path("in.txt"), big_log());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so a target damaged in one round can't affect the next.
    test::write_file(dir.path("in-filtered.txt"), "old");
    std::atomic<bool> stop{false};
    // The table is const, so the flag's address goes into a copy; the flag must outlive the call.
    StretchOptions opts = c.split;
    opts.stop = &stop;
    int reports = 0;
    OwnCharacter own;
    SaveResult r = save_filtered(dir.path("in.txt"), dir.path("in-filtered.txt"), FilterSettings{}, own,
                                 create_output_file, opts, LogReader::kDefaultMaxLineBytes,
                                 [&](std::uint64_t, std::uint64_t) {
                                   ++reports;
                                   stop = true;
                                 });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kStopped);
    // A second report would mean the pass went on after the flag was raised.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(test::read_file(dir.path("in-filtered.txt")), "old");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.root())) files += e.is_regular_file();
    // The two are the input and the old target; the sum adds 1 per regular file directly in the
    // directory.
    EXPECT_EQ(files, 2) << "a temporary file was left";
  }
}

TEST(PassStopTest, SaveReportsProgressUpToTheSize) {
  test::TempDir dir;
  test::write_file(dir.path("in.txt"), big_log());
  const auto size = std::filesystem::file_size(dir.path("in.txt"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint64_t> done;
    OwnCharacter own;
    SaveResult r = save_filtered(dir.path("in.txt"), dir.path("out.txt"), FilterSettings{}, own, create_output_file,
                                 c.split, LogReader::kDefaultMaxLineBytes, [&](std::uint64_t d, std::uint64_t total) {
                                   EXPECT_EQ(total, size);
                                   done.push_back(d);
                                 });
    ASSERT_TRUE(r.ok);
    // Also keeps the checks below from passing on nothing: an empty list counts as sorted and has
    // no back().
    ASSERT_GE(done.size(), 2u);
    // Equal neighbours pass; only a step backwards fails.
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_LE(done.back(), size);
  }
}

TEST(PassStopTest, RenderStopsAtTheReport) {
  test::TempDir dir;
  test::write_file(dir.path("in.txt"), big_log());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> stop{false};
    StretchOptions opts = c.split;
    opts.stop = &stop;
    int reports = 0;
    // A fresh state per case, so nothing carries over from the render stopped before.
    RenderState st;
    RenderResult r = render_log(dir.path("in.txt"), u"h", View::chat, FilterSettings{}, st,
                                [&](std::uint64_t, std::uint64_t) {
                                  ++reports;
                                  stop = true;
                                },
                                LogReader::kDefaultMaxLineBytes, opts);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kStopped);
    EXPECT_EQ(reports, 1);
  }
}

}  // namespace
}  // namespace torv
