// How a view reads a long line on several threads; part of
// pass/stretch_pass_driver.h.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "pass/stretch_pass_driver.h"

namespace torv {
namespace stretch_detail {

// A long line a reading thread left to the calling thread: cut at packet
// starts here while its parts are read by the pass's workers from the State
// last known, and taken here in order once the whole line is cut; a part
// read from a State that turned out wrong is read again here. Parts but the
// last go to accept() at once; the stretch returned is the last part and
// what follows it to `stop`, with the counts and problems of all. None where
// the line is not to be cut.
//
// In a pass that writes a log, a part's log is its packets alone; the line's
// prefix goes before the first part that wrote one and its line end behind
// the last, as one reading writes them. Such a pass takes only a line none
// of whose packets runs on into the next line (else that line's prefix
// would be the one written), and its last part ends with the line.
template <class Work>
std::optional<Stretch<Work>> Pass<Work>::read_long_line(std::uint64_t at, std::uint64_t stop, const State& state) {
  LineCutter cutter;
  if (!cutter.open(source_, at, ends_, max_line_, kLinePartBytes)) return std::nullopt;
  struct Part {
    bool done = false;
    State state_in;
    std::optional<S> s;
    std::exception_ptr failure;
  };
  const std::size_t ahead = workers_.size() + 2;
  std::vector<Part> made;
  made.resize(ahead);
  std::mutex m;
  std::condition_variable wake_helpers, wake_taker;
  // Under m: the cuts known so far, and once the line is cut its end (read
  // by the helpers only for a part taken under m once `cut` was set).
  std::vector<std::uint64_t> cuts;
  bool cut = false;
  std::uint64_t end = 0;
  // By slot: the part a thread has begun there.
  std::vector<std::size_t> claims(ahead, SIZE_MAX);
  std::size_t taken = 0;
  // A view's calling thread reads, from the true State and taken as it is
  // read, each part it comes to that no helper has begun; once the line is
  // cut, the helpers leave it the part it comes to next. (Not in a pass that
  // writes a log: its line's prefix waits for the parts.)
  constexpr bool kTakerReads = !Work::kWritesLog;
  bool quit = false;
  State guess = state;
  const std::int16_t port = cutter.port;
  const bool port_problem = cutter.port_out_of_range;
  const std::uint64_t hex_at = cutter.hex_at;
  std::size_t end_bytes = 0;
  // Part i, its bounds taken under m.
  auto read_part = [&](std::uint64_t from, std::uint64_t to, bool last, bool first, const State& st,
                       bool direct = false) {
    const InsideLine inside{to - from, last ? end_bytes : 0, port, first && port_problem};
    std::uint64_t until = to;
    if (last) until = !Work::kWritesLog ? stop : end + end_bytes < size_ ? end + end_bytes : UINT64_MAX;
    return read_stretch(work_, source_, from, until, ends_, max_line_, options_, st, spare(), direct, &inside, true);
  };
  auto known = [&] { return cut ? cuts.size() + 1 : cuts.size(); };
  auto bounds = [&](std::size_t i, std::uint64_t& from, std::uint64_t& to) {
    from = i == 0 ? hex_at : cuts[i - 1];
    to = i < cuts.size() ? cuts[i] : end;
    return i == cuts.size();
  };
  // The first part a helper may begin, or SIZE_MAX.
  auto claimable = [&] {
    const std::size_t until = std::min(known(), taken + ahead);
    for (std::size_t j = kTakerReads && cut ? taken + 1 : taken; j < until; ++j) {
      if (claims[j % ahead] != j) return j;
    }
    return SIZE_MAX;
  };
  // Claims part i under m (held by `lock`), reads it from the State last
  // known and leaves it in its slot.
  auto make = [&](std::unique_lock<std::mutex>& lock, std::size_t i) {
    claims[i % ahead] = i;
    Part part;
    std::uint64_t from, to;
    const bool last = bounds(i, from, to);
    part.state_in = guess;
    lock.unlock();
    try {
      part.s = read_part(from, to, last, i == 0, part.state_in);
    } catch (...) {
      part.failure = std::current_exception();
    }
    part.done = true;
    lock.lock();
    made[i % ahead] = std::move(part);
    wake_taker.notify_all();
  };
  const std::function<void()> help = [&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      std::size_t i = SIZE_MAX;
      wake_helpers.wait(lock, [&] { return quit || (i = claimable()) != SIZE_MAX; });
      if (quit) return;
      make(lock, i);
    }
  };
  // However this ends, no worker may still be in `help` when it goes.
  struct Leave {
    Pass& pass;
    std::mutex& m;
    bool& quit;
    std::condition_variable& wake;
    ~Leave() {
      std::unique_lock<std::mutex> lock(pass.m_);
      pass.help_ = nullptr;
      {
        std::lock_guard<std::mutex> line(m);
        quit = true;
      }
      wake.notify_all();
      pass.wake_stitcher_.wait(lock, [&] { return pass.helping_ == 0; });
    }
  } leave{*this, m, quit, wake_helpers};
  {
    std::lock_guard<std::mutex> lock(m_);
    help_ = &help;
  }
  wake_workers_.notify_all();
  while (!cutter.done()) {
    if (!cutter.step()) return std::nullopt;  // read as one line instead: passed over, or the log ends in it
    std::lock_guard<std::mutex> lock(m);
    const bool more = cutter.cuts.size() > cuts.size() || cutter.done();
    cuts.assign(cutter.cuts.begin(), cutter.cuts.end());
    if (cutter.done()) {
      end = cutter.end;
      end_bytes = cutter.end_bytes;
      cut = true;
    }
    if (more) wake_helpers.notify_all();
  }
  std::string prefix;  // of the line, for a pass that writes a log
  if constexpr (Work::kWritesLog) {
    if (!cutter.ends_whole) return std::nullopt;
    prefix.resize(static_cast<std::size_t>(hex_at - at));
    std::size_t got = 0;
    if (!source_.read_at(at, prefix.data(), prefix.size(), got, nullptr) || got != prefix.size()) return std::nullopt;
  }
  bool begun = false;  // a part wrote a packet
  const std::size_t parts = cuts.size() + 1;
  typename Work::Counters counters{};
  ProblemLog problems;
  std::uint64_t passed_over = 0;
  bool state_set = false;
  State now = state;
  for (std::size_t i = 0;; ++i) {
    Part part;
    bool mine = false;
    {
      std::unique_lock<std::mutex> lock(m);
      // While a helper reads it, this thread reads a later part as they do.
      Part& slot = made[i % ahead];
      for (;;) {
        if (kTakerReads && claims[i % ahead] != i) {
          claims[i % ahead] = i;
          mine = true;
          break;
        }
        if (slot.done) break;
        if (const std::size_t j = claimable(); j != SIZE_MAX) make(lock, j);
        else wake_taker.wait(lock);
      }
      if (!mine) {
        part = std::move(slot);
        slot.done = false;
      }
      taken = i + 1;
    }
    wake_helpers.notify_one();  // one more part may be read
    if (mine) {
      std::uint64_t from, to;
      const bool last = bounds(i, from, to);
      part.s = read_part(from, to, last, i == 0, now, true);
    } else if (part.failure) {
      std::rethrow_exception(part.failure);
    } else if (work_.state_changes_output && !(part.state_in == now)) {
      std::uint64_t from, to;
      const bool last = bounds(i, from, to);
      part.s = read_part(from, to, last, i == 0, now, !Work::kWritesLog);
    }
    S& s = *part.s;
    if (!s.ok) return std::move(s);
    if constexpr (Work::kWritesLog) {
      if (!begun && s.log.size() > s.log_from) {
        s.log_head = prefix;
        begun = true;
      }
      if (i + 1 == parts && begun) s.log.append("\r\n");
    }
    counters += s.counters;
    problems.append(s.problems, 0);
    passed_over += s.lines_passed_over;
    if (s.state_set) {
      state_set = true;
      now = s.state;
      std::lock_guard<std::mutex> lock(m);
      guess = now;
    }
    if (i + 1 == parts) {
      s.counters = counters;
      s.problems = std::move(problems);
      s.lines_passed_over = passed_over;
      s.state_set = state_set;
      return std::move(s);
    }
    if (!work_.accept(s) || options_.stopped()) {
      s.fail(options_.stopped() ? kStopped : "");
      return std::move(s);
    }
    // Its buffers serve the parts still to be read, instead of memory
    // given back and taken afresh for each.
    give_back(std::move(s));
  }
}

}  // namespace stretch_detail
}  // namespace torv
