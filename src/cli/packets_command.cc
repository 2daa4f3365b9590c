/*
 * Prints each packet as a tab-separated line, gathered in a string that is written out at about 1
 * MiB. Only after the last write are standard output, the read and the log's unchanged state
 * checked, so packets read before a failure are still printed.
 */
#include <cerrno>
#include <cstdio>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/log_input.h"
#include "log/hex.h"

namespace torv::cli {

int run_packets(const std::string& log, std::size_t max_line) {
  std::string error;
  auto source = open_log(log, &error);
  if (!source) return file_error(log, error);
  LogStreamState state;
  LogReader reader(state);
  reader.max_line_bytes = max_line;
  reader.open_input(*source);
  std::string pa, out;
  bool writes_ok = true;
  int write_errno = 0;
  // After a failed write the text is dropped but still cleared, so the rest of the log does not
  // pile up in memory.
  auto write_out = [&] {
    if (writes_ok && std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) {
      writes_ok = false;
      write_errno = errno;
    }
    out.clear();
  };
  while (!reader.input_ended()) {
    // No packet does not mean the end of the log; only input_ended stops the loop.
    if (!reader.next_packet(pa)) continue;
    out += std::to_string(state.line_number);
    out += '\t';
    out += std::to_string(reader.server_port());
    out += '\t';
    out += std::to_string(hex_to_integer(std::string_view(pa).substr(0, 4)));
    out += '\t';
    out += pa;
    out += '\n';
    if (out.size() >= (1u << 20)) write_out();
  }
  write_out();
  if (finish_stdout(writes_ok, write_errno) != kOk) return kFileError;
  bool failed = reader.read_failed();
  if (failed) error = reader.read_error_text();
  else failed = !source->unchanged(&error);
  report_problems(state.problems);
  if (failed) return file_error(log, error);
  return kOk;
}

}  // namespace torv::cli
