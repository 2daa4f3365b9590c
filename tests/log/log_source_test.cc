#include "log/log_source.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <thread>

#include "filter/filtered_save.h"
#include "log/log_stream.h"
#include "render/render_pass.h"
#include "support/temp_dir.h"

namespace torv {
namespace {

using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

struct Read {
  std::vector<std::string> packets;
  std::uint64_t problems = 0;
  bool failed = false;
  std::string error;
};

Read read_all(const LogSource& source) {
  LogStreamState s;
  LogReader r(s);
  r.open_input(source);
  Read out;
  std::string pa;
  while (!r.input_ended()) {
    if (r.next_packet(pa)) out.packets.push_back(pa);
  }
  out.problems = s.problems.total;
  out.failed = r.read_failed();
  out.error = r.read_error_text();
  return out;
}

const std::string kLog = "a b:1 c 0002AAAA\r\na b:2 c 0004BBBB\r\na b:3 c BBBB0002CCCC\r\n";
const std::string kLfLog = "a b:1 c 0002AAAA\na b:2 c 0004BBBB\na b:3 c BBBB0002CCCC\n";
const std::vector<std::string> kPackets = {"AAAA", "BBBBBBBB", "CCCC"};

TEST(LogSourceTest, ReadsOnlyTheSizeSeenAtOpen) {
  // A live log grows while it is read; its last line, cut at the size seen,
  // ends the log.
  TempDir dir;
  write_file(dir.path("log"), kLog + "a b:4 c 0004DD");
  std::string error;
  auto source = open_log_source(dir.path("log"), &error);
  ASSERT_TRUE(source) << error;
  write_file(dir.path("log"), kLog + "a b:4 c 0004DDDDDDDD\r\na b:5 c 0002EEEE\r\n");
  Read got = read_all(*source);
  EXPECT_FALSE(got.failed);
  EXPECT_EQ(got.packets, (std::vector<std::string>{"AAAA", "BBBBBBBB", "CCCC", "0000"}));
  EXPECT_EQ(got.problems, 1u);
  EXPECT_TRUE(source->unchanged(&error)) << error;
}

TEST(LogSourceTest, ShrinkingOrReplacingTheFileFailsWithAReason) {
  TempDir dir;
  write_file(dir.path("log"), kLog);
  std::string error;
  auto shrunk = open_log_source(dir.path("log"), &error);
  ASSERT_TRUE(shrunk);
  fs::resize_file(dir.path("log"), 20);
  Read got = read_all(*shrunk);
  EXPECT_TRUE(got.failed);
  EXPECT_NE(got.error.find("shrank"), std::string::npos) << got.error;
  EXPECT_FALSE(shrunk->unchanged(&error));
  EXPECT_NE(error.find("shrank"), std::string::npos) << error;

  write_file(dir.path("log"), kLog);
  auto replaced = open_log_source(dir.path("log"), &error);
  ASSERT_TRUE(replaced);
  write_file(dir.path("other"), kLog);
  std::error_code ec;
  fs::rename(dir.path("other"), dir.path("log"), ec);
  // Some systems refuse to replace a file that is open.
  if (ec) GTEST_SKIP() << "cannot replace an open file here: " << ec.message();
  EXPECT_EQ(read_all(*replaced).packets, kPackets);  // what was opened is read to its end
  error.clear();
  EXPECT_FALSE(replaced->unchanged(&error));
  EXPECT_NE(error.find("another file"), std::string::npos) << error;
}

TEST(LogSourceTest, StreamsAreSpooledWhole) {
  // An LF-only log through a stream needs the whole of it to tell its line
  // ends; byte by byte it must read as the file does.
  for (const std::string* log : {&kLog, &kLfLog}) {
    MemoryStream stream(*log, 1);
    std::string error;
    auto source = spool(stream, "stream", &error);
    ASSERT_TRUE(source) << error;
    EXPECT_TRUE(source->spooled());
    EXPECT_EQ(source->size(), log->size());
    EXPECT_EQ(read_all(*source).packets, kPackets);
    EXPECT_EQ(read_all(*source).packets, kPackets);  // and again: a second pass sees it all
  }
}

#ifndef _WIN32  // POSIX pipes and FIFOs
TEST(LogSourceTest, PipesAndFifos) {
  TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    EXPECT_EQ(write(fds[1], kLfLog.data(), kLfLog.size()), static_cast<ssize_t>(kLfLog.size()));
    close(fds[1]);
  });
  std::string error;
  auto piped = open_log_source("/proc/self/fd/" + std::to_string(fds[0]), &error);
  writer.join();
  close(fds[0]);
  ASSERT_TRUE(piped) << error;
  EXPECT_TRUE(piped->spooled());
  EXPECT_EQ(read_all(*piped).packets, kPackets);

  ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
  std::thread fifo_writer([&] { write_file(dir.path("fifo"), kLog); });
  auto fed = open_log_source(dir.path("fifo"), &error);
  fifo_writer.join();
  ASSERT_TRUE(fed) << error;
  EXPECT_EQ(read_all(*fed).packets, kPackets);

  // Nothing writes: refused after a short wait, never waited on for good.
  error.clear();
  EXPECT_FALSE(open_log_source(dir.path("fifo"), &error));
  EXPECT_NE(error.find("nothing writes into it"), std::string::npos) << error;
}

// A stream that goes on and on (a live capture, /dev/zero) is copied in
// pieces, and a stopped pass ends the copy: the window stays able to close.
TEST(LogSourceTest, CopyingAStreamStopsWithThePass) {
  TempDir dir;
  auto old_handler = std::signal(SIGPIPE, SIG_IGN);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "render" : "save");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([fd = fds[1]] {
      const std::string chunk(1 << 16, '0');
      for (int i = 0; i < 1024 && write(fd, chunk.data(), chunk.size()) > 0; ++i) {
      }
      close(fd);
    });
    const std::string path = "/proc/self/fd/" + std::to_string(fds[0]);
    std::atomic<bool> stop{false};
    StretchOptions o;
    o.stop = &stop;
    int calls = 0;
    auto progress = [&](std::uint64_t, std::uint64_t) {
      if (++calls == 2) stop = true;
    };
    std::string error;
    if (pass == 0) {
      RenderState st;
      const RenderResult r = render_log(path, u"h", View::chat, FilterSettings{}, st, progress,
                                        LogReader::kDefaultMaxLineBytes, o);
      EXPECT_FALSE(r.ok);
      error = r.error;
    } else {
      OwnCharacter own;
      const SaveResult r = save_filtered(path, dir.path("out"), FilterSettings{}, own, create_output_file, o,
                                         LogReader::kDefaultMaxLineBytes, progress);
      EXPECT_FALSE(r.ok);
      error = r.error;
      EXPECT_FALSE(std::filesystem::exists(dir.path("out")));
    }
    EXPECT_EQ(error, "stopped");
    EXPECT_EQ(calls, 2);
    close(fds[0]);  // the writer stops at its next write
    writer.join();
  }
  std::signal(SIGPIPE, old_handler);
}
#endif

TEST(LogSourceTest, FoldersAndMissingFilesAreRefused) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(open_log_source(dir.path(""), &error));
  EXPECT_EQ(error, "is a folder, not a file");
  EXPECT_FALSE(open_log_source(dir.path("missing"), &error));
  EXPECT_EQ(error, "No such file or directory");
}

TEST(LogSourceTest, TheHookRunsOnceWhenReadingReachesItsOffset) {
  int calls = 0;
  HookedSource hooked(std::make_unique<MemorySource>(kLog), 20, [&] { ++calls; });
  char buf[8];
  std::size_t got = 0;
  ASSERT_TRUE(hooked.read_at(0, buf, 8, got, nullptr));
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(hooked.read_at(16, buf, 8, got, nullptr));
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(hooked.read_at(30, buf, 8, got, nullptr));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(read_all(hooked).packets, kPackets);
}

}  // namespace
}  // namespace torv
