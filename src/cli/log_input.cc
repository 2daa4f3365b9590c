/*
 * Gives the commands their log source, wrapped in a stop hook when the environment asks for one,
 * and decides at the end whether standard output took everything.
 */
#include "cli/log_input.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "cli/cli_io.h"

namespace torv::cli {

std::unique_ptr<LogSource> open_log(const std::string& path, std::string* error) {
  auto source = open_log_source(path, error);
  const char* stop = std::getenv("TORV_TEST_STOP_AT");
  if (!source || !stop || !*stop) return source;
#ifdef SIGSTOP
  const std::uint64_t at = std::strtoull(stop, nullptr, 10);
  return std::make_unique<HookedSource>(std::move(source), at, [] { std::raise(SIGSTOP); });
#else
  return source;
#endif
}

int finish_stdout(bool writes_ok, int write_errno) {
  // Earlier writes may only have filled the buffer, so a full disk can first show here. An error
  // number from an earlier failed write is kept.
  if (std::fflush(stdout) != 0 && writes_ok) {
    writes_ok = false;
    write_errno = errno;
  }
  if (writes_ok && !std::ferror(stdout)) return kOk;
  return file_error("standard output", write_errno ? std::generic_category().message(write_errno) : "write failed");
}

void default_broken_pipe() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_DFL);
#endif
}

}  // namespace torv::cli
