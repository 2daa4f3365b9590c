#include <cstdio>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "log/hex.h"

namespace torv::cli {

int run_packets(const std::string& log, std::size_t max_line) {
  std::string error;
  auto source = open_log_source(log, &error);
  if (!source) return file_error(log, error);
  LogStreamState state;
  LogReader reader(state);
  reader.max_line_bytes = max_line;
  reader.open_input(*source);
  std::string pa, out;
  while (!reader.input_ended()) {
    if (!reader.next_packet(pa)) continue;
    out += std::to_string(state.line_number);
    out += '\t';
    out += std::to_string(reader.server_port());
    out += '\t';
    out += std::to_string(hex_to_integer(std::string_view(pa).substr(0, 4)));
    out += '\t';
    out += pa;
    out += '\n';
    if (out.size() >= (1u << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  bool failed = reader.read_failed();
  if (failed) error = reader.read_error_text();
  else failed = !source->unchanged(&error);
  report_problems(state.problems);
  if (failed) return file_error(log, error);
  return kOk;
}

}  // namespace torv::cli
