/*
 * Starts the program under test with fork and execve, waits for it, and gathers its exit status or
 * signal and its output. If the child stops itself, the caller's callback runs before the child is
 * continued. The small helpers prepare input logs and inspect what a run left behind.
 */
#include "program_run.h"

#include <sys/wait.h>

#include "log_generator.h"

namespace torv::cli_test {

using test::read_file;
using test::TempDir;
namespace fs = std::filesystem;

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
    // Drops an inherited stop point, so that only c.stop_at decides; 18 is the length of the
    // prefix with its "=".
    if (std::string_view(*e).substr(0, 18) != "TORV_TEST_STOP_AT=") env_s.emplace_back(*e);
  }
  if (!c.stop_at.empty()) env_s.push_back("TORV_TEST_STOP_AT=" + c.stop_at);
  // These pointers reach into env_s, so it must not grow from here on.
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int in = c.stdin_fd >= 0 ? c.stdin_fd : open("/dev/null", O_RDONLY);
    int o = c.stdout_fd >= 0 ? c.stdout_fd : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) _exit(127);
    // dup2 clears close-on-exec on the copy, so a pipe end opened with O_CLOEXEC still reaches the
    // program as its standard stream.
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
  // WUNTRACED makes the wait return on a stop too, not just at the end.
  waitpid(pid, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    if (c.when_stopped) c.when_stopped(pid);
    // A SIGTERM the callback sent stays pending until this lets the child run.
    kill(pid, SIGCONT);
    waitpid(pid, &status, 0);
  }
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  // With a caller's own path or descriptor, out stays empty.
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

std::string test_log(bool lf_only, std::uint64_t seed, std::uint64_t bytes) {
  gen::Options g;
  g.seed = seed;
  g.target_bytes = bytes;
  g.line_feed_only = lf_only;
  return gen::generate_text(g);
}

}  // namespace torv::cli_test
