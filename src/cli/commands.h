#pragma once

#include <optional>
#include <string>
#include <vector>

#include "filter/filter_settings.h"
#include "render/render_state.h"

namespace torv::cli {

struct PassOptions {
  std::size_t max_line = 0;          // lines longer than this are passed over
  bool report = false;               // --report: a table on stderr after each log
  std::optional<std::string> json;   // --report-json FILE
  bool quiet = false;                // no progress line
};

int run_packets(const std::string& log, std::size_t max_line);
// Each log to its own target (out only with one log), jobs logs at once.
int run_save(const std::vector<std::string>& logs, const FilterSettings& settings, const std::string* out,
             const PassOptions& options, unsigned jobs);
// The pages to stdout, or to out by the save's rules.
int run_render(const std::string& log, View view, const FilterSettings& settings, long page,
               const PassOptions& options, const std::string* out);

}  // namespace torv::cli
