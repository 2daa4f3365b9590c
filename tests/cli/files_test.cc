// The command line against the files and streams around it: saves that are
// interrupted, replaced targets, sources that change under a pass, logs that
// come through pipes and FIFOs, and outputs that cannot be written. Each row
// runs the program itself; a pass that must be caught at a known point stops
// itself there (TORV_TEST_STOP_AT) while the row acts, so no row sleeps.
// After every row: no temporary file is left beside the target.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "log_generator.h"
#include "support/temp_dir.h"

namespace torv {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

#if defined(__has_feature)
#define TORV_TEST_HAS_FEATURE(x) __has_feature(x)
#else
#define TORV_TEST_HAS_FEATURE(x) 0
#endif
#if defined(__SANITIZE_THREAD__) || TORV_TEST_HAS_FEATURE(thread_sanitizer)
constexpr bool kThreadSanitized = true;
#else
constexpr bool kThreadSanitized = false;
#endif
#if defined(__SANITIZE_ADDRESS__) || TORV_TEST_HAS_FEATURE(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = kThreadSanitized;
#endif

struct Ran {
  int code = -1;    // exit status, or -1 when a signal ended it
  int signal = 0;   // the signal that ended it
  std::string out, err;
};

struct Call {
  std::vector<std::string> args;
  std::string stop_at;                  // TORV_TEST_STOP_AT
  std::function<void(pid_t)> when_stopped;  // runs while the program is stopped
  int stdin_fd = -1;                    // -1: /dev/null
  std::string stdout_path;              // empty: captured
  int stdout_fd = -1;                   // instead of a path
  rlim_t address_space = 0;             // 0: no limit
};

Ran run(const TempDir& dir, const Call& c) {
  const std::string out = c.stdout_path.empty() ? dir.path("run.out") : c.stdout_path;
  const std::string err = dir.path("run.err");
  std::vector<std::string> argv_s = {TORV_FILTER_PATH};
  argv_s.insert(argv_s.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) {
    if (std::string_view(*e).substr(0, 18) != "TORV_TEST_STOP_AT=") env_s.emplace_back(*e);
  }
  if (!c.stop_at.empty()) env_s.push_back("TORV_TEST_STOP_AT=" + c.stop_at);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int in = c.stdin_fd >= 0 ? c.stdin_fd : open("/dev/null", O_RDONLY);
    int o = c.stdout_fd >= 0 ? c.stdout_fd : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (c.address_space) {
      rlimit l{c.address_space, c.address_space};
      setrlimit(RLIMIT_AS, &l);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  Ran r;
  int status = 0;
  waitpid(pid, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    if (c.when_stopped) c.when_stopped(pid);
    kill(pid, SIGCONT);
    waitpid(pid, &status, 0);
  }
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  if (c.stdout_path.empty() && c.stdout_fd < 0) r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

int temporaries_in(const fs::path& folder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".tmp";
  return n;
}

unsigned mode_of(const std::string& path) { return static_cast<unsigned>(fs::status(path).permissions()) & 0777u; }

std::string test_log(bool lf_only = false, std::uint64_t seed = 11, std::uint64_t bytes = 3u << 20) {
  gen::Options g;
  g.seed = seed;
  g.target_bytes = bytes;
  g.line_feed_only = lf_only;
  return gen::generate_text(g);
}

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

// Feeds bytes into a pipe from a thread; the read end is read_fd.
struct PipeFeed {
  int read_fd = -1;
  std::thread writer;
  explicit PipeFeed(const std::string& bytes) {
    int fds[2];
    // Close-on-exec: a program that inherited the write end would wait for
    // its own end of the input.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    read_fd = fds[0];
    writer = std::thread([fd = fds[1], &bytes] {
      sigset_t pipe_signal;  // a reader that stops early gives EPIPE here, not a signal
      sigemptyset(&pipe_signal);
      sigaddset(&pipe_signal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
      std::size_t at = 0;
      while (at < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      close(fd);
    });
  }
  ~PipeFeed() {
    if (read_fd >= 0) close(read_fd);  // a writer still blocked gets EPIPE
    if (writer.joinable()) writer.join();
  }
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

// The same log as a regular file, through a pipe and through a FIFO, with
// either line end: the same packets, or a clear refusal.
TEST(CommandLineFilesTest, InputForms) {
  for (bool lf_only : {false, true}) {
    SCOPED_TRACE(lf_only ? "LF only" : "CR LF");
    TempDir dir;
    const std::string log = test_log(lf_only, 11, 1u << 20);
    write_file(dir.path("in.log"), log);
    Call file;
    file.args = {"packets", dir.path("in.log")};
    const Ran from_file = run(dir, file);
    ASSERT_EQ(from_file.code, 0) << from_file.err;
    ASSERT_GT(from_file.out.size(), log.size() / 2);

    PipeFeed feed(log);
    Call piped;
    piped.args = {"packets", "/dev/stdin"};
    piped.stdin_fd = feed.read_fd;
    const Ran from_pipe = run(dir, piped);
    EXPECT_EQ(from_pipe.code, 0) << from_pipe.err;
    EXPECT_TRUE(from_pipe.out == from_file.out);

    ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
    std::thread fifo_writer([&] { write_file(dir.path("fifo"), log); });
    Call fifo;
    fifo.args = {"packets", dir.path("fifo")};
    const Ran from_fifo = run(dir, fifo);
    fifo_writer.join();
    EXPECT_EQ(from_fifo.code, 0) << from_fifo.err;
    EXPECT_TRUE(from_fifo.out == from_file.out);
  }

  TempDir dir;
  ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
  Call nobody;
  nobody.args = {"packets", dir.path("fifo")};
  const Ran unfed = run(dir, nobody);
  EXPECT_EQ(unfed.code, 1);
  EXPECT_EQ(unfed.err, dir.path("fifo") + ": nothing writes into it (waited 2.0 s)\n");
  nobody.args = {"save", dir.path("fifo")};
  const Ran unnamed = run(dir, nobody);
  EXPECT_EQ(unnamed.code, 1);
  EXPECT_EQ(unnamed.err,
            dir.path("fifo") + ": is not a regular file (a pipe or a device); name the saved file with -o OUT\n");
  EXPECT_EQ(temporaries_in(dir.root()), 0);
}

// Output that cannot be written fails the command; a reader that stops
// early (| head) ends it quietly by SIGPIPE, as other tools end.
TEST(CommandLineFilesTest, Output) {
  TempDir dir;
  write_file(dir.path("in.log"), test_log(false, 11, 1u << 20));
  for (const char* command : {"render", "packets"}) {
    SCOPED_TRACE(command);
    Call full;
    full.args = {command, dir.path("in.log")};
    full.stdout_path = "/dev/full";
    const Ran r = run(dir, full);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "standard output: No space left on device\n");

    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    std::thread head([fd = fds[0]] {
      char line[100];
      EXPECT_GT(read(fd, line, sizeof line), 0);
      close(fd);
    });
    Call piped;
    piped.args = {command, dir.path("in.log")};
    piped.stdout_fd = fds[1];
    const Ran cut = run(dir, piped);
    close(fds[1]);
    head.join();
    EXPECT_EQ(cut.signal, SIGPIPE);
    EXPECT_EQ(cut.err, "");
  }
  // A file written but the line that names it lost is no success either.
  for (std::vector<std::string> args : {std::vector<std::string>{"save", dir.path("in.log"), "-o", dir.path("out")},
                                        {"render", dir.path("in.log"), "-o", dir.path("out")}}) {
    SCOPED_TRACE(args[0]);
    std::remove(dir.path("out").c_str());
    Call full;
    full.args = args;
    full.stdout_path = "/dev/full";
    const Ran r = run(dir, full);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "standard output: No space left on device\n");
    EXPECT_FALSE(read_file(dir.path("out")).empty());
  }
}

// A name that is not UTF-8 reaches the file system byte for byte; the
// messages show U+FFFD for the bytes they cannot show.
TEST(CommandLineFilesTest, NameThatIsNotUtf8) {
  TempDir dir;
  const std::string log = test_log(false, 11, 64u << 10);
  write_file(dir.path("記録\xFF\x83.log"), log);
  Call c;
  c.args = {"save", dir.path("記録\xFF\x83.log")};
  const Ran r = run(dir, c);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, dir.path("記録\xEF\xBF\xBD\xEF\xBF\xBD-filtered.log") + "を保存しました\n");
  write_file(dir.path("plain.log"), log);
  c.args = {"save", dir.path("plain.log")};
  ASSERT_EQ(run(dir, c).code, 0);
  EXPECT_TRUE(read_file(dir.path("記録\xFF\x83-filtered.log")) == read_file(dir.path("plain-filtered.log")));
  c.args = {"packets", dir.path("記録\xFF\x83.log")};
  EXPECT_EQ(run(dir, c).code, 0);
}

// Running out of memory on the thread that reads a log with no line end:
// exit status 1, the reason, and no temporary file. Sanitizers reserve
// address space, so this runs in plain builds only.
TEST(CommandLineFilesTest, OutOfMemory) {
  if (kSanitized) GTEST_SKIP() << "the address space limit leaves a sanitized program no room";
  TempDir dir;
  std::string line = "a b:1 c ";
  // Longer than the whole address space allowed: no reading of it can fit.
  while (line.size() < (40u << 20)) line += "3800" + std::string(0x3800 * 2, 'A');
  write_file(dir.path("in.log"), line);
  write_file(dir.path("out.log"), "old");
  for (const char* command : {"save", "render"}) {
    SCOPED_TRACE(command);
    Call c;
    c.args = {command, dir.path("in.log"), "--max-line", "100000000"};
    if (std::string(command) == "save") c.args.insert(c.args.end(), {"-o", dir.path("out.log")});
    c.address_space = rlim_t{30} << 20;
    const Ran r = run(dir, c);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("not enough memory"), std::string::npos) << r.err;
    EXPECT_EQ(temporaries_in(dir.root()), 0);
    EXPECT_EQ(read_file(dir.path("out.log")), "old");
  }
}

}  // namespace
}  // namespace torv
