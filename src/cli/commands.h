#pragma once

#include <string>
#include <vector>

#include "filter/filter_settings.h"
#include "render/render_state.h"

namespace torv::cli {

int run_packets(const std::string& log);
int run_save(const std::string& log, const FilterSettings& settings, const std::string* out);
int run_render(const std::string& log, View view, const FilterSettings& settings, long page);

}  // namespace torv::cli
