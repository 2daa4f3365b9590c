// A progress line on stderr for long passes: percent, MB/s and time left,
// rewritten in place and wiped at the end. Shown only when stderr is a
// terminal that standard output does not also write to.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace torv::cli {

// True when stderr is a terminal and stdout is not that same terminal.
bool progress_wanted();

class ProgressLine {
 public:
  // One part per file of the run; total bytes are given as they are known.
  ProgressLine(bool shown, std::size_t parts);
  ~ProgressLine() { finish(); }
  // Safe from several threads.
  void update(std::size_t part, std::uint64_t done, std::uint64_t total);
  // Wipes the line so what follows starts at the left edge.
  void finish();
  // Runs print with the line wiped; it comes back with the next update.
  void between(const std::function<void()>& print);
  bool shown() const { return shown_; }

 private:
  using Clock = std::chrono::steady_clock;
  void draw();
  void wipe();

  bool shown_;
  std::mutex m_;
  std::vector<std::uint64_t> done_, total_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
  std::size_t width_ = 0;  // of the line on screen
};

}  // namespace torv::cli
