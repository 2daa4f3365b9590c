/*
 * Adds up the bytes done and total of all parts under one mutex and redraws one line on stderr
 * from the sums. A nonzero last_ means that a line is on screen, and width_ is its length; wipe
 * clears both.
 */
#include "cli/progress_line.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace torv::cli {

bool progress_wanted() {
#ifdef _WIN32
  return _isatty(2) && !_isatty(1);
#else
  if (!isatty(2)) return false;
  if (!isatty(1)) return true;
  struct stat out {}, err {};
  if (fstat(1, &out) != 0 || fstat(2, &err) != 0) return false;
  // Both are terminals here, so their device numbers tell whether they are the same one.
  return out.st_rdev != err.st_rdev;
#endif
}

ProgressLine::ProgressLine(bool shown, std::size_t parts) : shown_(shown), done_(parts), total_(parts) {}

void ProgressLine::update(std::size_t part, std::uint64_t done, std::uint64_t total) {
  if (!shown_) return;
  std::lock_guard<std::mutex> lock(m_);
  done_[part] = done;
  total_[part] = total;
  draw();
}

void ProgressLine::draw() {
  // Short passes show nothing; long ones redraw a few times a second.
  const auto now = Clock::now();
  if (now - start_ < std::chrono::milliseconds(300) || now - last_ < std::chrono::milliseconds(200)) return;
  last_ = now;
  std::uint64_t done = 0, total = 0;
  for (std::size_t i = 0; i < done_.size(); ++i) {
    done += done_[i];
    total += total_[i];
  }
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  char line[160];
  int n = std::snprintf(line, sizeof line, "%3d %%  %.1f MB/s", total ? static_cast<int>(100 * done / total) : 0,
                        rate / (1 << 20));
  if (rate > 0 && total > done) {
    // The half rounds to the nearest second: 90 MiB left at 1 MiB/s gives 90, shown as 1:30.
    const auto left = static_cast<unsigned long long>(static_cast<double>(total - done) / rate + 0.5);
    n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "  %llu:%02llu left", left / 60,
                       left % 60);
  }
  std::string text(line, static_cast<std::size_t>(n));
  const std::size_t width = text.size();
  // Blanks cover the tail of a longer line before it: 25 characters after 30 get 5 spaces.
  if (width < width_) text.append(width_ - width, ' ');
  width_ = width;
  std::fprintf(stderr, "\r%s", text.c_str());
  std::fflush(stderr);
}

void ProgressLine::finish() {
  if (!shown_) return;
  std::lock_guard<std::mutex> lock(m_);
  wipe();
}

void ProgressLine::between(const std::function<void()>& print) {
  // The lock is taken even when no line is shown, so printing from several threads does not mix.
  // print must not call update on a shown line, as the mutex is not recursive.
  std::lock_guard<std::mutex> lock(m_);
  if (shown_) wipe();
  print();
}

// The caller holds m_. Clearing last_ lets the next update redraw without waiting out the 200 ms.
void ProgressLine::wipe() {
  if (last_ != Clock::time_point{}) {
    std::fprintf(stderr, "\r%s\r", std::string(width_, ' ').c_str());
    std::fflush(stderr);
  }
  last_ = {};
  width_ = 0;
}

}  // namespace torv::cli
