// Finding line starts without reading a log from its beginning, so that
// stretches of it can be read on their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "log/log_stream.h"

namespace torv {

// What the reader would decide for the whole file. unknown when the file
// holds no line end at all (or cannot be read).
LineEnds detect_line_ends(const std::string& path);

// The first line start in [from, to), or none. Offset 0 is a line start; so
// is the offset behind every line end (CR, CR LF, or LF in an LF file).
std::optional<std::uint64_t> first_line_start(const std::string& path, std::uint64_t from, std::uint64_t to,
                                              LineEnds ends);

}  // namespace torv
