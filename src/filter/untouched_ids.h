// The packet ids that the filter leaves exactly as they are under given
// settings, whatever their fields and port hold, without learning anything:
// a line made only of such packets can go to the output as it was read.
#pragma once

#include "filter/filter_settings.h"
#include "log/id_set.h"

namespace torv {

IdSet untouched_ids(const FilterSettings& settings);

}  // namespace torv
