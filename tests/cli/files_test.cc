// The command line's saves against the files and streams around them: saves
// that are interrupted, replaced targets and their permission bits, sources
// that change under a pass, a log that comes through a pipe. Each row runs
// the program itself; a pass that must be caught at a known point stops
// itself there (TORV_TEST_STOP_AT) while the row acts, so no row sleeps.
// After every row: no temporary file is left beside the target.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "program_run.h"
#include "support/temp_dir.h"

namespace torv {
namespace {

using cli_test::Call;
using cli_test::kThreadSanitized;
using cli_test::mode_of;
using cli_test::PipeFeed;
using cli_test::Ran;
using cli_test::run;
using cli_test::temporaries_in;
using cli_test::test_log;
using test::read_file;
using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

// The pass stops here: well inside the log, past its first stretches.
const std::string kMidway = std::to_string(1u << 20);

struct SaveRow {
  const char* name;
  std::vector<std::string> args;  // after "save"; LOG and OUT stand for the paths
  std::function<void(const TempDir&)> before;
  std::string stop_at;
  std::function<void(const TempDir&, pid_t)> when_stopped;  // the save's temporary file is there then
  int code;                  // -1: ended by `signal`
  int signal;
  std::string err_has;       // a part of stderr
  std::string target_holds;  // "saved": the same bytes as a plain save; else these bytes
  unsigned mode = 0;         // the target's permission bits afterwards, when not 0
  bool log_through_pipe = false;  // LOG is /dev/stdin, a pipe that the log is written into
};
TEST(CommandLineFilesTest, SaveTable) {
  const std::string log = test_log();
  const std::string other = test_log(false, 12);
  const std::vector<SaveRow> rows = {
      {"a signal during the save leaves the old target and no temporary file", {"LOG", "-o", "OUT"},
       [](const TempDir& d) { write_file(d.path("out.log"), "old"); }, kMidway,
       [](const TempDir&, pid_t pid) { kill(pid, SIGTERM); }, -1, SIGTERM, "", "old"},
      {"a failed rename says why", {"LOG", "-o", "OUT"}, nullptr, kMidway,
       [](const TempDir& d, pid_t) {
         fs::create_directory(d.path("out.log"));
         write_file(d.path("out.log/inside"), "x");
       },
       1, 0, "out.log: Is a directory", ""},
      {"an empty target name", {"LOG", "-o", ""}, nullptr, "", nullptr, 1, 0, "\"\": names no file", ""},
      {"a 0600 target keeps its bits", {"LOG", "-o", "OUT"},
       [](const TempDir& d) {
         write_file(d.path("out.log"), "old");
         fs::permissions(d.path("out.log"), fs::perms(0600));
       },
       "", nullptr, 0, 0, "", "saved", 0600},
      {"a new target takes the source's bits", {"LOG", "-o", "OUT"},
       [](const TempDir& d) { fs::permissions(d.path("in.log"), fs::perms(0640)); }, "", nullptr, 0, 0, "", "saved",
       0640},
      {"a target is never more open than the source", {"LOG", "-o", "OUT"},
       [](const TempDir& d) {
         write_file(d.path("out.log"), "old");
         fs::permissions(d.path("out.log"), fs::perms(0666));
         fs::permissions(d.path("in.log"), fs::perms(0600));
       },
       "", nullptr, 0, 0, "", "saved", 0600},
      {"a 0444 target is refused", {"LOG", "-o", "OUT"},
       [](const TempDir& d) {
         write_file(d.path("out.log"), "old");
         fs::permissions(d.path("out.log"), fs::perms(0444));
       },
       "", nullptr, 1, 0, "out.log: is read-only", "old", 0444},
      {"a 250-byte name", {"LOG", "-o", "LONG"}, nullptr, "", nullptr, 0, 0, "", ""},
      {"a pipe source with own-name off reads the whole log twice", {"LOG", "--off", "own-name", "-o", "OUT"},
       nullptr, "", nullptr, 0, 0, "", "saved", 0, true},
      {"a pipe source needs -o", {"LOG"}, nullptr, "", nullptr, 1, 0,
       "/dev/stdin: is not a regular file (a pipe or a device); name the saved file with -o OUT", "", 0, true},
      {"the source replaced during the save", {"LOG", "-o", "OUT"},
       [](const TempDir& d) { write_file(d.path("out.log"), "old"); }, kMidway,
       [&other](const TempDir& d, pid_t) {
         write_file(d.path("other.log"), other);
         fs::rename(d.path("other.log"), d.path("in.log"));
       },
       1, 0, "in.log: another file took its name while it was read", "old"},
      {"the source truncated during the save", {"LOG", "-o", "OUT"},
       [](const TempDir& d) { write_file(d.path("out.log"), "old"); }, kMidway,
       [](const TempDir& d, pid_t) { fs::resize_file(d.path("in.log"), 1000); }, 1, 0,
       "in.log: the file shrank while it was read", "old"},
  };
  // What a plain save of the regular file gives with the row's options.
  auto plain_save = [&](const std::vector<std::string>& args) {
    TempDir ref;
    write_file(ref.path("in.log"), log);
    Call plain;
    plain.args = {"save"};
    for (const auto& a : args) {
      plain.args.push_back(a == "LOG" ? ref.path("in.log") : a == "OUT" || a == "LONG" ? ref.path("saved.log") : a);
    }
    EXPECT_EQ(run(ref, plain).code, 0);
    return read_file(ref.path("saved.log"));
  };

  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // ThreadSanitizer holds a signal back until the thread that took it next
    // calls into the library; a reading thread that ends first loses it, and
    // the save then finishes. The other builds run this row.
    if (kThreadSanitized && row.signal) continue;
    TempDir dir;
    write_file(dir.path("in.log"), log);
    if (row.before) row.before(dir);
    const std::string source_then = read_file(dir.path("in.log"));
    std::optional<PipeFeed> feed;
    if (row.log_through_pipe) feed.emplace(log);
    const std::string long_name = dir.path(std::string(250, 'n'));
    Call c;
    c.args = {"save"};
    for (const auto& a : row.args) {
      c.args.push_back(a == "LOG" ? (row.log_through_pipe ? "/dev/stdin" : dir.path("in.log")) : a == "OUT" ? dir.path("out.log") : a == "LONG" ? long_name : a);
    }
    c.stop_at = row.stop_at;
    if (feed) c.stdin_fd = feed->read_fd;
    bool stopped = false;
    c.when_stopped = [&](pid_t pid) {
      stopped = true;
      // Mid-save the temporary file is there, readable by its owner only.
      int temporaries = 0;
      for (const auto& e : fs::directory_iterator(dir.root())) {
        if (e.path().extension() != ".tmp") continue;
        ++temporaries;
        EXPECT_EQ(mode_of(e.path().string()), 0600u);
      }
      EXPECT_EQ(temporaries, 1);
      if (row.when_stopped) row.when_stopped(dir, pid);
    };
    const Ran r = run(dir, c);
    feed.reset();
    EXPECT_EQ(stopped, !row.stop_at.empty());
    EXPECT_EQ(r.code, row.code) << r.err;
    EXPECT_EQ(r.signal, row.signal);
    EXPECT_NE(r.err.find(row.err_has), std::string::npos) << r.err;
    EXPECT_EQ(temporaries_in(dir.root()), 0);
    const std::string target = row.args.back() == "LONG" ? long_name : dir.path("out.log");
    if (row.target_holds == "saved" || (row.code == 0 && row.target_holds.empty())) {
      EXPECT_EQ(read_file(target), plain_save(row.args));
      EXPECT_NE(r.out.find("を保存しました"), std::string::npos);
    } else if (!row.target_holds.empty()) {
      EXPECT_EQ(read_file(target), row.target_holds);
      EXPECT_EQ(r.out, "");
    }
    if (row.mode) {
      EXPECT_EQ(mode_of(target), row.mode);
    }
    // The source is never written; only a row that replaced or cut it finds it changed.
    if (!row.when_stopped || row.signal) {
      EXPECT_EQ(read_file(dir.path("in.log")), source_then);
    }
  }
}

}  // namespace
}  // namespace torv
