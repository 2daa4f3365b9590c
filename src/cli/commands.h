#pragma once

#include <string>
#include <vector>

#include "filter/filter_settings.h"
#include "render/render_state.h"

namespace torv::cli {

// Lines longer than max_line bytes are passed over.
int run_packets(const std::string& log, std::size_t max_line);
int run_save(const std::string& log, const FilterSettings& settings, const std::string* out, std::size_t max_line);
int run_render(const std::string& log, View view, const FilterSettings& settings, long page, std::size_t max_line);

}  // namespace torv::cli
