// torv-filter: the engine of the window on the command line.
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/box_list.h"
#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/log_input.h"
#include "log/large_blocks.h"
#include "log/log_stream.h"
#include "log/temporary_files.h"
#include "torv_version.h"
#ifdef _WIN32
#include "win32/program_io.h"
#endif

namespace {

using namespace torv;
using namespace torv::cli;

// Box names and indexes and the default line length are typed out in this text, so a change to
// kNames, box::kCount or LogReader::kDefaultMaxLineBytes has to be repeated here.
constexpr char kUsage[] =
    "usage: torv-filter COMMAND LOG [options]\n"
    "       torv-filter --help | --version\n"
    "\n"
    "Commands:\n"
    "  packets LOG            one line per packet: input line, server port, packet id,\n"
    "                         packet text (tab-separated)\n"
    "  save LOG... [--off LIST] [-o OUT] [--jobs N] [report options]\n"
    "                         write each filtered log to its name with \"-filtered\"\n"
    "                         before its extension (or, for one LOG, to OUT)\n"
    "  render LOG [--view chat|event|privacy|name] [--off LIST] [--page N] [-o OUT]\n"
    "             [report options]\n"
    "                         print the pages the window shows for LOG (or write\n"
    "                         them to OUT)\n"
    "\n"
    "Options may stand before or after LOG; after --, every argument is a LOG.\n"
    "  --off LIST   switch boxes off; LIST is comma-separated box indexes (0-16) or\n"
    "               names: open (0), partner (1), party (3), ring (4), whisper (5),\n"
    "               room (6), job (8), privacy (11), own-name (12), shout (13),\n"
    "               placed (14). May be given more than once. Other boxes keep their\n"
    "               start value (on).\n"
    "  --jobs N     save up to N logs at once (1 unless given); they share the\n"
    "               threads that one log would use\n"
    "  --max-line BYTES\n"
    "               pass over (and report) lines longer than BYTES; 67108864 (64 MiB)\n"
    "               unless given. Memory grows with the longest line read.\n"
    "\n"
    "Report options (save, render):\n"
    "  --report     after each log, a table on stderr of what the filter did:\n"
    "               packets read, written (kept, for render), removed by category,\n"
    "               left out, fields replaced by kind, own name replaced and left\n"
    "  --report-json FILE\n"
    "               the same counts for every log as JSON in FILE\n"
    "  --quiet      no progress line (shown on stderr when it is a terminal and\n"
    "               standard output is not)\n"
    "\n"
    "Boxes: a chat category box that is off removes that chat from the log. With\n"
    "privacy off, personal data is replaced by placeholders such as （キャラ名）,\n"
    "（自キャラ名）, （他キャラ名）, （タイトル）, （本文） and the account 1234; with\n"
    "own-name off, the first occurrence of the own name in open chat, system\n"
    "messages and event dialogue becomes （自キャラ名）. The login password is always\n"
    "replaced by \"password\".\n"
    "\n"
    "Exit status: 0 success, 1 a file could not be read or written (for save: any\n"
    "of the logs; the others are still saved), 2 usage error (also two logs with\n"
    "one target, or a target that is another LOG; then nothing runs).\n"
    "Lines of the log that could not be read as packets are reported on stderr as\n"
    "\"line N: what\".\n";

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Parses all arguments before it starts a command, so a usage error found here leaves no half-done
// work. The result is the exit status.
int run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // This scan comes before any other check, so --help or --version wins over errors elsewhere on
  // the line, even when it stands after "--" or where an option expects its value.
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return kOk;
    }
    if (a == "--version") {
      std::fputs("torv-filter " TORV_VERSION "\n", stdout);
      return kOk;
    }
  }
  if (args.empty()) return usage_error("missing command");
  const std::string command = args[0];
  // The command has to be known before the options are read, because it decides which of them are
  // accepted.
  if (command != "packets" && command != "save" && command != "render") {
    return usage_error("unknown command '" + command + "'");
  }
  FilterSettings settings;
  std::vector<std::string> logs;
  std::string out;
  bool have_out = false;
  View view = View::chat;
  long page = 0;
  unsigned jobs = 1;
  PassOptions options;
  // PassOptions starts this at 0, so the reader's default is put in before --max-line can replace
  // it.
  options.max_line = LogReader::kDefaultMaxLineBytes;
  const bool pass_command = command != "packets";
  // Reads an option's value from either form: "--off=3,5" gives "3,5" from the same argument,
  // while "--off" takes the next argument and moves i past it, so the loop does not read the value
  // again as a LOG. The next argument is taken whatever it looks like, even with a leading '-'.
  // The result is false when there is no next argument; "--off=" succeeds with an empty value.
  auto value_of = [&](std::size_t& i, std::string_view name, std::string& value) -> bool {
    const std::string& a = args[i];
    if (a.size() > name.size() && a[name.size()] == '=') {
      value = a.substr(name.size() + 1);
      return true;
    }
    if (i + 1 >= args.size()) return false;
    value = args[++i];
    return true;
  };
  // Matches the bare name or the name followed by '=', so "--jobs=4" matches --jobs but "--jobs4"
  // does not, and "--report-json" is not mistaken for "--report".
  auto is = [](const std::string& a, std::string_view name) {
    return a == name || (starts_with(a, name) && a.size() > name.size() && a[name.size()] == '=');
  };
  bool options_ended = false;  // after "--", a log may begin with '-'
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string value;
    if (options_ended) {
      // Only save takes more than one log; the same rule holds for arguments before "--".
      if (!logs.empty() && command != "save") return usage_error("unexpected argument '" + a + "'");
      logs.push_back(a);
    } else if (a == "--") {
      options_ended = true;
    } else if (pass_command && is(a, "--off")) {
      if (!value_of(i, "--off", value)) return usage_error("--off needs a LIST");
      // Each list is applied to the same settings as it is met, so repeated --off options add up.
      if (auto bad = apply_off_list(value, settings)) return usage_error("unknown box '" + *bad + "' in --off");
    } else if (pass_command && (a == "-o" || is(a, "--output"))) {
      // The short form takes its path only from the next argument: "-o=x" matches nothing here and
      // ends as an unknown option. When an output is named twice, the last one counts.
      if (!value_of(i, a == "-o" ? "-o" : "--output", value)) return usage_error(a + " needs a path");
      out = value;
      have_out = true;
    } else if (pass_command && a == "--report") {
      options.report = true;
    } else if (pass_command && is(a, "--report-json")) {
      if (!value_of(i, "--report-json", value)) return usage_error("--report-json needs a path");
      options.json = value;
    } else if (pass_command && a == "--quiet") {
      options.quiet = true;
    } else if (command == "save" && is(a, "--jobs")) {
      if (!value_of(i, "--jobs", value)) return usage_error("--jobs needs a number");
      char* end = nullptr;
      // strtol sets errno on overflow but does not clear it on success, so an old value would make
      // a good number look bad.
      errno = 0;
      long n = std::strtol(value.c_str(), &end, 10);
      // An empty value needs its own test, as strtol leaves end at the terminator for it. A value
      // such as "4x" stops at the 'x' and is refused. The range also makes the cast to unsigned
      // exact.
      if (value.empty() || *end != '\0' || errno != 0 || n < 1 || n > 1024) {
        return usage_error("bad number of jobs '" + value + "'");
      }
      jobs = static_cast<unsigned>(n);
    } else if (command == "render" && is(a, "--view")) {
      if (!value_of(i, "--view", value)) return usage_error("--view needs a view");
      if (value == "chat") view = View::chat;
      else if (value == "event") view = View::event;
      else if (value == "privacy") view = View::privacy;
      else if (value == "name") view = View::name;
      else return usage_error("unknown view '" + value + "'");
    } else if (command == "render" && is(a, "--page")) {
      if (!value_of(i, "--page", value)) return usage_error("--page needs a number");
      char* end = nullptr;
      errno = 0;
      page = std::strtol(value.c_str(), &end, 10);
      // Page 0 is refused because run_render takes 0 to mean that no page was chosen and all are
      // wanted. The upper bound is checked there, once the page count is known.
      if (value.empty() || *end != '\0' || errno != 0 || page < 1) return usage_error("bad page number '" + value + "'");
    } else if (is(a, "--max-line")) {
      if (!value_of(i, "--max-line", value)) return usage_error("--max-line needs a number");
      char* end = nullptr;
      errno = 0;
      unsigned long long n = std::strtoull(value.c_str(), &end, 10);
      // strtoull accepts a minus sign and wraps the result, so "-1" would otherwise pass as the
      // largest possible length.
      if (value.empty() || value[0] == '-' || *end != '\0' || errno != 0 || n == 0) {
        return usage_error("bad line length '" + value + "'");
      }
      options.max_line = static_cast<std::size_t>(n);
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      return usage_error("unknown option '" + a + "'");
    } else if (logs.empty() || command == "save") {
      logs.push_back(a);
    } else {
      return usage_error("unexpected argument '" + a + "'");
    }
  }
  if (logs.empty()) return usage_error("missing LOG");
  if (command == "packets") return run_packets(logs[0], options.max_line);
  // The output goes as a pointer so that null means not given; an empty path after -o still counts
  // as given.
  if (command == "save") return run_save(logs, settings, have_out ? &out : nullptr, options, jobs);
  return run_render(logs[0], view, settings, page, options, have_out ? &out : nullptr);
}

// The program itself, whatever system gives it its arguments.
int guarded_run(int argc, char** argv) {
  // These process-wide settings are made before run, so they are in force before a command opens a
  // log or creates a file.
  return_large_blocks_to_the_system();
  default_broken_pipe();
  remove_temporary_files_on_signals();
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    remove_temporary_files();
    std::fputs("torv-filter: not enough memory\n", stderr);
    return kFileError;
  }
}

}  // namespace

#ifdef _WIN32
int main() { return torv::win32::run_with_utf8_arguments(guarded_run); }
#else
int main(int argc, char** argv) { return guarded_run(argc, argv); }
#endif
