// The window's wording of what the engine reports. The engine speaks English
// for the command line; the window speaks Japanese throughout.
#pragma once

#include <string>
#include <string_view>

#include "log/problem_log.h"

namespace torv {

// One problem the reader recorded, with its line: "12行目: ...".
std::u16string problem_text(const Problem& p);

// A reason the engine gave for a file it could not read or write: its own
// fixed texts and the system's error texts, in Japanese.
std::u16string reason_text(std::string_view reason);
// The system's error number in Japanese; "(errno N)" for the less common ones.
std::u16string errno_text(int error_number);

struct StatusText {
  std::u16string line;     // one line; the toolkit elides what does not fit
  std::u16string details;  // every kept problem, and how many were not kept
};
StatusText problems_status(const ProblemLog& problems);

}  // namespace torv
