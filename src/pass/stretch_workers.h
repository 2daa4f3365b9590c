// What the pass's workers do: read the regions ahead of the calling thread
// and leave their stretches in the window's slots; part of
// pass/stretch_pass_driver.h.
#pragma once

#include <algorithm>
#include <mutex>
#include <new>

#include "pass/stretch_pass_driver.h"

namespace torv {
namespace stretch_detail {

template <class Work>
void Pass<Work>::work() {
  for (;;) {
    std::uint64_t j;
    State guess;
    Slot slot;
    {
      std::unique_lock<std::mutex> lock(m_);
      ++idle_;
      wake_workers_.wait(lock, [&] { return quit_ || free_jobs() > 0 || help_; });
      --idle_;
      if (quit_) return;
      // The calling thread waits for the parts of a long line: they go first.
      if (help_) {
        const std::function<void()>* help = help_;
        ++helping_;
        lock.unlock();
        (*help)();
        lock.lock();
        if (--helping_ == 0) wake_stitcher_.notify_all();
        continue;
      }
      if (shares_regions_) {
        j = *claimable();
        claims_[j % window_] = j;
      } else {
        j = next_job_++;
      }
      // Workers wake each other, so that the calling thread wakes one in
      // a few regions only (see take()).
      if (idle_ > 0 && free_jobs() > 0) wake_workers_.notify_one();
      try {
        guess = guess_;
      } catch (const std::bad_alloc&) {
        slot.done = true;  // no start: the calling thread reads this stretch itself
      }
    }
    if (!slot.done) {
      try {
        slot.start = guesses_state() ? start_of(j, &guess) : shared_start_of(j);
        if (slot.start) {
          slot.stretch = read(*slot.start, stop_of(j), guess);
          // Not for a save: its stretches hold the log they write, and
          // reading on more than doubled its peak memory.
          if constexpr (!Work::kWritesLog) run_on(slot.stretch, j);
        }
      } catch (const std::bad_alloc&) {
        // Nothing here may allocate: an exception leaving this thread would end
        // the program and leave a save's temporary file behind. Without a
        // start, the calling thread reads the stretch itself and fails there
        // if memory is still short.
        slot.start.reset();
      }
    }
    slot.state_in = std::move(guess);
    slot.done = true;
    {
      std::lock_guard<std::mutex> lock(m_);
      slots_[j % window_] = std::move(slot);
    }
    wake_stitcher_.notify_one();
  }
}

// A stretch that ended past the next region's first line start (a packet
// was open there) would leave the calling thread to read the next region
// itself, as that region's stretch begins elsewhere: the worker reads on
// instead, to the next region's stop, as if it had been one stretch.
template <class Work>
void Pass<Work>::run_on(S& s, std::uint64_t j) {
  constexpr int kMostRegions = 3;
  for (int k = 0; k < kMostRegions && s.ok && !s.at_eof && !s.before_long_line && j + 1 < regions_; ++k, ++j) {
    const std::uint64_t stop = stop_of(j + 1);
    const auto next = shared_start_of(j + 1);
    if ((next && s.end == *next) || s.end >= stop) return;
    // Kept problems and the State's first setting keep their places only
    // in the head; beyond that the calling thread reads the region as before.
    if (s.problems.total >= ProblemLog::kKept / 2) return;
    S tail = read(s.end, stop, s.state);
    if (!tail.ok || tail.problems.total >= ProblemLog::kKept / 2 || (tail.state_set && !s.state_set)) {
      give_back(std::move(tail));
      return;
    }
    s.log.append(tail.log, tail.log_from);  // a fresh reading: no head
    append_behind(s, tail, typename S::StateFree{});
    give_back(std::move(tail));
  }
}

}  // namespace stretch_detail
}  // namespace torv
