// The render pass: every packet of a log through the filter, the directory
// pre-pass and the selected view, into pages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "filter/filter_settings.h"
#include "filter/pass_report.h"
#include "pass/outcome.h"
#include "pass/stretch_pass.h"
#include "log/log_stream.h"
#include "render/render_state.h"

namespace torv {

// A new page begins once the last one holds this many bytes as UTF-16.
constexpr std::size_t kPageLimitBytes = 30000;

struct RenderResult : Outcome {  // error: why the log could not be read
  ProblemLog problems;
  std::uint64_t kept = 0;  // packets that survived the filter
  PassReport report;
};

using RenderProgress = PassProgress;

// Resets st and renders the log at path (bytes) into st.pages, each page
// headed by header. Large files are read and filtered in stretches on
// other threads (see pass/stretch_pass.h). On failure st holds what was rendered so far.
// result.report counts what the filter did; the own name left in the texts
// only with count_own_name_left.
RenderResult render_log(const LogSource& source, std::u16string_view header, View view,
                        const FilterSettings& settings, RenderState& st, const RenderProgress& progress = {},
                        std::size_t max_line_bytes = LogReader::kDefaultMaxLineBytes,
                        const StretchOptions& stretches = {}, bool count_own_name_left = false);
// Opens the log at path first.
RenderResult render_log(const std::string& path, std::u16string_view header, View view,
                        const FilterSettings& settings, RenderState& st, const RenderProgress& progress = {},
                        std::size_t max_line_bytes = LogReader::kDefaultMaxLineBytes,
                        const StretchOptions& stretches = {}, bool count_own_name_left = false);

}  // namespace torv
