// Temporary files that must not outlive the program: a save's file beside its
// target is named here while it exists, so that a signal that ends the
// program, or running out of memory, removes it first.
#pragma once

#include <string>

namespace torv {

// Names path as a temporary file; keeps it named until forgotten. Call it
// before creating the file, so that no moment passes with the file there and
// unnamed. Returns false (and names nothing) when every place is taken.
class TemporaryName {
 public:
  explicit TemporaryName(const std::string& path);
  ~TemporaryName();
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

 private:
  int slot_;
};

// Removes every named temporary file. Safe inside a signal handler.
void remove_temporary_files();

// On SIGINT, SIGTERM and SIGHUP removes the temporary files, then lets the
// signal end the program by its default action (a shell sees 128 + N).
void remove_temporary_files_on_signals();

}  // namespace torv
