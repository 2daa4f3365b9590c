// The --off option of the command line: box indexes or names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "filter/filter_settings.h"

namespace torv::cli {

// Switches off the boxes that list names (comma-separated, items trimmed of
// spaces, empty items ignored). Returns the first unknown item, if any.
std::optional<std::string> apply_off_list(std::string_view list, FilterSettings& settings);

}  // namespace torv::cli
