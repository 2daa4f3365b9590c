// How a view reads a long line on several threads; part of
// pass/stretch_pass_driver.h.
#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "pass/stretch_pass_driver.h"

namespace torv {
namespace stretch_detail {

// A long line a reading thread left to the calling thread, in a pass that
// writes no log: cut at packet starts, its parts are read on helper threads
// from the State last known and taken here in order, and a part read from a
// State that turned out wrong is read again here. Parts but the last go to
// accept() at once; the stretch returned is the last part and what follows
// it to `stop`, with the counts and problems of all. None where the line is
// not to be cut or no helper thread starts.
template <class Work>
std::optional<Stretch<Work>> Pass<Work>::read_long_line(std::uint64_t at, std::uint64_t stop, const State& state) {
  LineCuts line;
  if (!cut_long_line(source_, at, ends_, max_line_, kLinePartBytes, line) || line.cuts.empty()) return std::nullopt;
  const std::size_t parts = line.cuts.size() + 1;  // the last one reads on to `stop`
  auto read_part = [&](std::size_t i, const State& st) {
    const std::uint64_t from = i == 0 ? line.hex_at : line.cuts[i - 1];
    const bool last = i + 1 == parts;
    const std::uint64_t to = last ? line.end : line.cuts[i];
    const InsideLine inside{to - from, last ? line.end_bytes : 0, line.port, i == 0 && line.port_out_of_range};
    return read_stretch(work_, source_, from, last ? stop : to, ends_, max_line_, options_, st, spare(), false, &inside);
  };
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
  std::size_t next = 0, taken = 0;
  bool quit = false;
  State guess = state;
  auto help = [&] {
    for (;;) {
      Part part;
      std::size_t i;
      {
        std::unique_lock<std::mutex> lock(m);
        wake_helpers.wait(lock, [&] { return quit || (next < parts && next < taken + ahead); });
        if (quit) return;
        i = next++;
        part.state_in = guess;
      }
      try {
        part.s = read_part(i, part.state_in);
      } catch (...) {
        part.failure = std::current_exception();
      }
      part.done = true;
      {
        std::lock_guard<std::mutex> lock(m);
        made[i % ahead] = std::move(part);
      }
      wake_taker.notify_all();
    }
  };
  std::vector<std::thread> helpers;
  struct Join {
    std::vector<std::thread>& threads;
    std::mutex& m;
    bool& quit;
    std::condition_variable& wake;
    ~Join() {
      {
        std::lock_guard<std::mutex> lock(m);
        quit = true;
      }
      wake.notify_all();
      for (auto& t : threads) t.join();
    }
  } join{helpers, m, quit, wake_helpers};
  for (std::size_t k = 0; k < std::min(workers_.size(), parts); ++k) {
    try {
      helpers.emplace_back(help);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (helpers.empty()) return std::nullopt;
  typename Work::Counters counters{};
  ProblemLog problems;
  std::uint64_t passed_over = 0;
  bool state_set = false;
  State now = state;
  for (std::size_t i = 0;; ++i) {
    Part part;
    {
      std::unique_lock<std::mutex> lock(m);
      Part& slot = made[i % ahead];
      wake_taker.wait(lock, [&] { return slot.done; });
      part = std::move(slot);
      slot.done = false;
      taken = i + 1;
    }
    wake_helpers.notify_all();
    if (part.failure) std::rethrow_exception(part.failure);
    if (work_.state_changes_output && !(part.state_in == now)) part.s = read_part(i, now);
    S& s = *part.s;
    if (!s.ok) return std::move(s);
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
  }
}

}  // namespace stretch_detail
}  // namespace torv
