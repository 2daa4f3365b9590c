// How the calling thread takes the stretches in file order, reading again
// what it cannot accept; part of pass/stretch_pass_driver.h.
#pragma once

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "pass/stretch_pass_driver.h"

namespace torv {
namespace stretch_detail {

// The slot of region j once its worker is done with it.
template <class Work>
typename Pass<Work>::Slot Pass<Work>::take(std::uint64_t j) {
  Slot slot;
  bool wake = false;
  {
    std::unique_lock<std::mutex> lock(m_);
    Slot& s = slots_[j % window_];
    // No worker may have the region yet while they all wait for a batch.
    if (!shares_regions_ && !s.done && idle_ > 0 && next_job_ <= j) wake_workers_.notify_one();
    wake_stitcher_.wait(lock, [&] { return s.done; });
    slot = std::move(s);
    s.done = false;  // the rest was moved out
    taken_ = j + 1;
    // Waking a thread costs the waker dearly on some systems: workers that
    // are ahead are woken once a few regions are free, not for each.
    wake = idle_ > 0 && free_jobs() >= (shares_regions_ ? 1 : std::max<std::uint64_t>(1, (window_ + 2) / 4));
  }
  if (wake) wake_workers_.notify_one();
  return slot;
}

// The stretch read from `at` as if it had begun with `state`: only the part
// before it set the State itself is read again.
template <class Work>
std::optional<Stretch<Work>> Pass<Work>::with_state(S s, std::uint64_t at, const State& state) {
  if (!s.ok || !s.state_free || s.problems.kept.size() >= ProblemLog::kKept) return std::nullopt;
  const typename S::StateFree& free = *s.state_free;
  // Set only at its end (one long line, say): the whole stretch is read
  // again, so it is given up first rather than held beside its second reading.
  if (free.offset >= s.end) return std::nullopt;
  S head = read(at, free.offset, state);
  if (!head.ok || head.end != free.offset || head.lines != free.lines) return std::nullopt;
  head.log_head.swap(head.log);
  head.log.swap(s.log);
  head.log_from = static_cast<std::size_t>(free.log_bytes);
  append_behind(head, s, free);
  head.state_set = true;
  give_back(std::move(s));
  return head;
}

// The stretch of `region` a worker read, where it begins at `at` and can be
// taken with `state`; `next` is the first region whose slot is not taken.
template <class Work>
std::optional<Stretch<Work>> Pass<Work>::take_for(std::uint64_t region, std::uint64_t& next, std::uint64_t at,
                                                  const State& state) {
  // Stretches of regions behind `at` were overtaken by a reread (or a
  // long line): those no worker took yet are not read at all.
  while (next < region) {
    {
      std::lock_guard<std::mutex> lock(m_);
      if (next_job_ <= next) {
        next_job_ = taken_ = next = region;
        break;
      }
    }
    give_back(std::move(take(next++).stretch));
  }
  return accept_slot(take(next++), at, state);
}

// take_for() where the calling thread shares the regions with one worker:
// none where the worker did not claim `region`, which is then the calling
// thread's to read.
template <class Work>
std::optional<Stretch<Work>> Pass<Work>::take_shared(std::uint64_t region, std::uint64_t& next, std::uint64_t at,
                                                     const State& state) {
  // Claimed regions lie in the window: at most a window's worth are overtaken.
  std::array<std::uint64_t, kSharedWindow> overtaken;
  std::size_t overtakes = 0;
  bool worker = false;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(m_);
    for (; next < region; ++next) {
      if (claimed(next)) overtaken[overtakes++] = next;
    }
    worker = claimed(region);
    floor_ = std::max(floor_, region + 1);
    if (!worker && overtakes == 0) {
      taken_ = std::max(taken_, region);
      wake = idle_ > 0 && free_jobs() > 0;
    }
  }
  if (wake) wake_workers_.notify_one();
  for (std::size_t k = 0; k < overtakes; ++k) give_back(std::move(take(overtaken[k]).stretch));
  next = region + 1;
  if (!worker) {
    if (overtakes != 0) {
      std::lock_guard<std::mutex> lock(m_);
      taken_ = std::max(taken_, region);
    }
    return std::nullopt;
  }
  return accept_slot(take(region), at, state);
}

template <class Work>
std::optional<Stretch<Work>> Pass<Work>::accept_slot(Slot slot, std::uint64_t at, const State& state) {
  if (slot.start == at) {
    if (!work_.state_changes_output || slot.state_in == state) return std::move(slot.stretch);
    return with_state(std::move(slot.stretch), at, state);
  }
  give_back(std::move(slot.stretch));
  return std::nullopt;
}

template <class Work>
StretchPassResult<Work> Pass<Work>::stitch(const State& initial) {
  StretchPassResult<Work> result;
  result.ok = true;
  result.state = initial;
  std::uint64_t at = 0;     // line start where the accepted text ends
  std::uint64_t lines = 0;  // lines accepted so far
  std::uint64_t next = 0;   // next region whose slot has not been taken
  bool long_line = false;   // a long line a reading thread left begins at `at`
  for (;;) {
    const std::uint64_t region = regions_ ? at / region_ : 0;
    std::optional<S> accepted;
    // A stretch that ended before a long line leaves `at` behind the next
    // region: the line is read here up to that region's stretch, which is
    // kept for then.
    if (!workers_.empty() && region < regions_ && next <= region) {
      accepted = shares_regions_ ? take_shared(region, next, at, result.state) : take_for(region, next, at, result.state);
    }
    // Read here from the true State, the stretch is taken as it is read.
    if (!accepted) {
      const std::uint64_t stop = region < regions_ ? stop_of(region) : UINT64_MAX;
      const bool cuts = !workers_.empty() && cuts_long_lines();
      if (long_line && cuts) accepted = read_long_line(at, stop, result.state);
      // A region of the calling thread's own share ends before a long line
      // too, so that the line is cut for both threads (not where the line
      // could not be cut: it is read here whole).
      if (!accepted) accepted = read(at, stop, result.state, true, shares_regions_ && cuts && !long_line);
    }
    S& s = *accepted;
    if (!s.ok) {
      result.fail(s.error);
      return result;
    }
    if (!work_.accept(s) || options_.stopped()) {
      result.fail(options_.stopped() ? kStopped : "");
      return result;
    }
    result.problems.append(s.problems, lines);
    result.counters += s.counters;
    result.lines_passed_over += s.lines_passed_over;
    lines += s.lines;
    if (s.state_set) {
      result.state = s.state;
      std::lock_guard<std::mutex> lock(m_);
      guess_ = result.state;
    }
    at = s.end;
    long_line = s.before_long_line;
    const bool done = s.at_eof;
    give_back(std::move(s));
    if (!done) continue;
    // A log that shrank or was replaced while it was read fails the pass.
    if (std::string why; !source_.unchanged(&why)) result.fail(why);
    return result;
  }
}

}  // namespace stretch_detail
}  // namespace torv
