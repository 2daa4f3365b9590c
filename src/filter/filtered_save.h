// The save pass: every packet of the source through the filter and into a
// new log in the same line format.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "filter/filter_settings.h"
#include "filter/packet_filter.h"
#include "filter/pass_report.h"
#include "pass/outcome.h"
#include "pass/stretch_pass.h"
#include "filter/target_file.h"
#include "log/log_stream.h"

namespace torv {

struct SaveResult : Outcome {
  std::string path;  // the file that failed
  ProblemLog problems;
  PassReport report;
};

using SaveProgress = PassProgress;

// Writes to a temporary file beside the target and moves it over the target
// only when the whole pass succeeded, so a failure never leaves a broken or
// half-written target. Refuses a target that is the source, a symbolic link,
// or an existing file that is not a regular file. own carries myid and
// myname in and out, as the filter leaves them.
// Large files are read in stretches on several threads (see pass/stretch_pass.h).
// stretches.stop ends the save early, leaving the target as it was.
// result.report counts what the save did; the own name left in the texts
// only with count_own_name_left, which costs reading every message.
// Every reader of the pass reads the one open source; a source that shrank
// or was replaced under its name while it was read fails the save.
SaveResult save_filtered(const LogSource& source, const std::string& target, const FilterSettings& settings,
                         OwnCharacter& own, const OutputFileFactory& create = create_output_file,
                         const StretchOptions& stretches = {},
                         std::size_t max_line_bytes = LogReader::kDefaultMaxLineBytes,
                         const SaveProgress& progress = {}, bool count_own_name_left = false);
// Opens the source by name first.
SaveResult save_filtered(const std::string& source, const std::string& target, const FilterSettings& settings,
                         OwnCharacter& own, const OutputFileFactory& create = create_output_file,
                         const StretchOptions& stretches = {},
                         std::size_t max_line_bytes = LogReader::kDefaultMaxLineBytes,
                         const SaveProgress& progress = {}, bool count_own_name_left = false);

// The save that the window makes right after a render pass of the file: as
// save_filtered from the own character own_character_after_pass finds, with
// own set to it. That pass is left out where it can be: the own character is
// guessed from the last packet 511 near the log's end, and the save, which
// ends with the true one, is made again from that only where they differ.
SaveResult save_filtered_after_own_pass(const LogSource& source, const std::string& target,
                                        const FilterSettings& settings, OwnCharacter& own,
                                        const OutputFileFactory& create = create_output_file,
                                        const StretchOptions& stretches = {},
                                        std::size_t max_line_bytes = LogReader::kDefaultMaxLineBytes,
                                        const SaveProgress& progress = {}, bool count_own_name_left = false);

// What a render pass over the whole file leaves in myid and myname: the last
// packet 511 that survives the filter, or 0 and "不明".
OwnCharacter own_character_after_pass(const LogSource& source, std::string* error,
                                      const StretchOptions& stretches = {},
                                      std::size_t max_line_bytes = LogReader::kDefaultMaxLineBytes);
OwnCharacter own_character_after_pass(const std::string& source, std::string* error,
                                      const StretchOptions& stretches = {},
                                      std::size_t max_line_bytes = LogReader::kDefaultMaxLineBytes);

}  // namespace torv
