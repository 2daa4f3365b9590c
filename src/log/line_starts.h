// Finding line starts without reading a log from its beginning, so that
// stretches of it can be read on their own.
#pragma once

#include <cstdint>
#include <optional>

#include "log/line_ends.h"
#include "log/log_source.h"

namespace torv {

// The first line start in [from, to), or none. Offset 0 is a line start; so
// is the offset behind every line end.
std::optional<std::uint64_t> first_line_start(const LogSource& source, std::uint64_t from, std::uint64_t to,
                                              LineEnds ends);

}  // namespace torv
