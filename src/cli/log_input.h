// How the command line opens a log, and what it owes standard output.
#pragma once

#include <memory>
#include <string>

#include "log/log_source.h"

namespace torv::cli {

// The log at path, as every pass of one command reads it. With
// TORV_TEST_STOP_AT=N in the environment, the program stops itself (SIGSTOP)
// the first time reading reaches byte N: a seam for tests that change the
// file, or signal the program, at a known point of a pass.
std::unique_ptr<LogSource> open_log(const std::string& path, std::string* error);

// After the last write to standard output: exit status 1 with the reason
// when anything written there was lost (a full disk), 0 otherwise. A closed
// pipe never gets here: SIGPIPE ends the program first.
int finish_stdout(bool writes_ok, int write_errno);

// SIGPIPE ends the program quietly, as it does other Unix tools, even when
// whoever started it ignored the signal.
void default_broken_pipe();

}  // namespace torv::cli
