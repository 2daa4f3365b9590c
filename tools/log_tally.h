// The report a pass must give for a generated log, worked out from what the
// generator put into each packet, never through the filter's code.
#pragma once

#include <string>
#include <vector>

#include "filter/filter_settings.h"
#include "filter/pass_report.h"
#include "log_generator.h"

namespace torv::gen {

// own_at_start: the own name the pass searches for before the log's first
// packet 511 ("不明" for a render; a save starts from the last one).
PassReport tally(const std::vector<PacketFact>& facts, const FilterSettings& settings,
                 const std::string& own_at_start);

}  // namespace torv::gen
