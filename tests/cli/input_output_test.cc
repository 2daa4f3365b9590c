// The command line's input and output: the same log as a file, a pipe and a
// FIFO; output that cannot be written or a reader that stops early; a name
// that is not UTF-8; a reading that runs out of memory. Each row runs the
// program itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "support/temp_dir.h"

namespace torv {
namespace {

using cli_test::Call;
using cli_test::kSanitized;
using cli_test::PipeFeed;
using cli_test::Ran;
using cli_test::run;
using cli_test::temporaries_in;
using cli_test::test_log;
using test::read_file;
using test::TempDir;
using test::write_file;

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
