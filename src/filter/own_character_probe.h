// A guess at the own character a log ends with, for a save that begins as if
// after a pass over the whole log. Only a guess: the save checks it against
// the packets 511 it meets and saves again from the truth where it was wrong.
#pragma once

#include <cstddef>

#include "filter/packet_filter.h"
#include "log/log_source.h"
#include "pass/stretch_pass.h"

namespace torv {

// From parts of the log's end back, each framed from its first line start
// as if no packet were open there, until one holds a packet 511: the last of
// them. A log with none is read back to its start.
OwnCharacter own_character_near_end(const LogSource& log, const StretchOptions& stretches,
                                    std::size_t max_line_bytes);

}  // namespace torv
