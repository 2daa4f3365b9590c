// Runs the command line as a child process for the tests of the files and
// streams around it: its arguments, environment, standard streams and limits.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace torv::cli_test {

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

Ran run(const test::TempDir& dir, const Call& c);

int temporaries_in(const std::filesystem::path& folder);

unsigned mode_of(const std::string& path);

std::string test_log(bool lf_only = false, std::uint64_t seed = 11, std::uint64_t bytes = 3u << 20);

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

}  // namespace torv::cli_test
