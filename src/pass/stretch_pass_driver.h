// The workings of run_stretch_pass; include pass/stretch_pass.h instead.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "pass/stretch_pass.h"
#include "pass/stretch_reading.h"

namespace torv {
namespace stretch_detail {

// Where the stretch before the one beginning at line start `start` most
// likely ends: at the first line start from `start` on where no packet is
// open, as read from a line start a little before it. Only a guess: a
// stretch is taken only where it begins where the accepted text ends.
// Packets read there whose id is not in `unseen` are shown to `look`.
using PacketLook = std::function<void(std::string_view packet, std::int16_t server_port)>;
std::uint64_t likely_start(const LogSource& source, std::uint64_t start, LineEnds ends, std::size_t max_line_bytes,
                           const IdSet& unseen, const PacketLook& look);
// Shows `look` the packets of the few hundred kilobytes before the stretch
// that likely_start() looks through, for a guess it found nothing for.
void look_further_back(const LogSource& source, std::uint64_t start, LineEnds ends, std::size_t max_line_bytes,
                       const IdSet& unseen, const PacketLook& look);

// A Work that can guess the State a stretch begins with from the packets
// before it: the ids that never set it, and a packet of another id applied.
template <class Work>
concept GuessesState = requires(const Work& w, std::string_view packet, std::int16_t port, typename Work::State& s) {
  { w.leaves_state_alone() } -> std::convertible_to<IdSet>;
  w.guess_state(packet, port, s);
};

// A long line read on several threads is cut into parts of about
// this many bytes.
constexpr std::uint64_t kLinePartBytes = std::uint64_t{1} << 20;
// A consumed stretch whose log or output took more than this is not kept for
// reuse.
constexpr std::size_t kSpareBytes = std::size_t{8} << 20;

template <class Work>
class Pass {
 public:
  using State = typename Work::State;
  using S = Stretch<Work>;

  Pass(const LogSource& source, Work& work, const StretchOptions& o, std::size_t max_line_bytes,
       const State& initial)
      : source_(source), work_(work), options_(o), max_line_(max_line_bytes), guess_(initial) {}
  ~Pass() {
    {
      std::lock_guard<std::mutex> lock(m_);
      quit_ = true;
    }
    wake_workers_.notify_all();
    for (auto& t : workers_) t.join();
  }

  // Splits the file when it can and starts the workers.
  void plan() {
    const unsigned threads = options_.threads ? options_.threads : default_thread_count();
    size_ = source_.size();
    const std::uint64_t region = options_.region_bytes == StretchOptions::kByThreads ? region_bytes_for(threads)
                                                                                     : options_.region_bytes;
    if (region == 0 || size_ < 2 * region) return;  // one stretch
    ends_ = line_ends_of(source_);
    if (ends_ == LineEnds::unknown) return;
    region_ = region;
    regions_ = (size_ + region_ - 1) / region_;
    if (threads < 2) return;  // the calling thread reads them in turn
    shares_regions_ = threads == 2 && calling_thread_reads();
    window_ = shares_regions_ ? kSharedWindow : threads + 2;
    slots_.resize(window_);
    starts_.resize(window_);
    if (shares_regions_) claims_.assign(window_, UINT64_MAX);
    for (unsigned i = shares_regions_ ? 1 : 0; i < threads; ++i) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;  // fewer threads than asked for, or none
      }
    }
  }

  StretchPassResult<Work> stitch(const State& initial);

 private:
  struct Slot {
    bool done = false;
    std::optional<std::uint64_t> start;
    State state_in;
    S stretch;
  };

  S read(std::uint64_t start, std::uint64_t stop, const State& state_in, bool direct = false) {
    return read_stretch(work_, source_, start, stop, ends_, max_line_, options_, state_in, spare(), direct);
  }
  std::optional<S> read_long_line(std::uint64_t at, std::uint64_t stop, const State& state);
  std::uint64_t stop_of(std::uint64_t region) const {
    std::uint64_t next = (region + 1) * region_;
    return next >= size_ ? UINT64_MAX : next;
  }
  // Where the stretch of a region begins: its first line start, or where a
  // packet is open there, where the stretch before most likely ends.
  // With `guess`, the packets looked at on the way may set a better guess
  // at the State there than the one the calling thread last knew.
  std::optional<std::uint64_t> start_of(std::uint64_t region, State* guess = nullptr) const {
    auto start = first_line_start(source_, region * region_, std::min((region + 1) * region_, size_), ends_);
    if (start && *start > 0) {
      static const IdSet all = IdSet::all();
      const IdSet* unseen = &all;
      PacketLook look;
      bool seen = false;  // a packet that may set the State
      if constexpr (GuessesState<Work>) {
        if (guess && work_.state_changes_output) {
          thread_local IdSet quiet;
          quiet = work_.leaves_state_alone();
          unseen = &quiet;
          look = [&](std::string_view packet, std::int16_t port) {
            seen = true;
            work_.guess_state(packet, port, *guess);
          };
        }
      }
      const std::uint64_t likely = likely_start(source_, *start, ends_, max_line_, *unseen, look);
      // Where none was seen, the calling thread's State may be long out of
      // date by the time this stretch is taken: one further back is likelier
      // to be the one the stretch begins with.
      if (look && !seen) look_further_back(source_, *start, ends_, max_line_, *unseen, look);
      if (likely < stop_of(region)) start = likely;
    }
    return start;
  }
  // start_of() for a Work that makes no guess at the State, looked for once
  // though two threads want it: the region's worker, and the one before
  // deciding whether to read on into it.
  std::optional<std::uint64_t> shared_start_of(std::uint64_t region) {
    {
      std::lock_guard<std::mutex> lock(m_);
      const KnownStart& k = starts_[region % window_];
      if (k.region == region) return k.start;
    }
    const auto start = start_of(region);
    std::lock_guard<std::mutex> lock(m_);
    starts_[region % window_] = {region, start};
    return start;
  }
  bool cuts_long_lines() const {
    if constexpr (requires { work_.cuts_long_lines; }) return work_.cuts_long_lines;
    return true;
  }
  bool calling_thread_reads() const {
    if constexpr (requires { work_.calling_thread_reads; }) return work_.calling_thread_reads;
    return false;
  }
  // With shares_regions_ (two threads), one worker claims regions and the calling thread reads
  // every region it comes to that the worker has not claimed. The worker
  // claims the odd regions first, and the calling thread's share from the
  // far end of the window only when it has none: the two then take about
  // half each and neither waits long for the other. Under m_.
  std::optional<std::uint64_t> claimable() const {
    const std::uint64_t end = std::min(regions_, taken_ + window_);
    const std::uint64_t from = std::max(taken_, floor_);
    for (std::uint64_t r = from | 1; r < end; r += 2) {
      if (claims_[r % window_] != r) return r;
    }
    for (std::uint64_t r = end; r-- > from;) {
      if (r % 2 == 0 && claims_[r % window_] != r) return r;
    }
    return std::nullopt;
  }
  bool claimed(std::uint64_t region) const { return claims_[region % window_] == region; }
  bool guesses_state() const {
    if constexpr (GuessesState<Work>) return work_.state_changes_output;
    return false;
  }
  void work();
  void run_on(S& s, std::uint64_t j);
  // Regions that may be read now and are not yet taken by a worker; under m_.
  std::uint64_t free_jobs() const {
    if (shares_regions_) return claimable() ? 1 : 0;
    const std::uint64_t end = std::min(regions_, taken_ + window_);
    return end > next_job_ ? end - next_job_ : 0;
  }
  std::optional<S> take_for(std::uint64_t region, std::uint64_t& next, std::uint64_t at, const State& state);
  std::optional<S> take_shared(std::uint64_t region, std::uint64_t& next, std::uint64_t at, const State& state);
  std::optional<S> accept_slot(Slot slot, std::uint64_t at, const State& state);
  std::optional<S> with_state(S s, std::uint64_t at, const State& state);
  Slot take(std::uint64_t j);
  S spare() {
    std::lock_guard<std::mutex> lock(m_);
    if (spares_.empty()) return {};
    S s = std::move(spares_.back());
    spares_.pop_back();
    return s;
  }
  void give_back(S&& s) {
    // The buffers of a long line are given back to the system, not kept for
    // stretches of ordinary lines.
    if (s.log.capacity() > kSpareBytes || s.log_head.capacity() > kSpareBytes || s.out.held_bytes() > kSpareBytes) {
      return;
    }
    // Only a stretch whose head was read again has one: not kept for all.
    std::string().swap(s.log_head);
    std::lock_guard<std::mutex> lock(m_);
    if (spares_.size() < window_ + workers_.size() + 1) spares_.push_back(std::move(s));
  }

  const LogSource& source_;
  Work& work_;
  const StretchOptions& options_;
  std::size_t max_line_;
  std::uint64_t size_ = 0;
  LineEnds ends_ = LineEnds::unknown;
  std::uint64_t region_ = 0;
  std::uint64_t regions_ = 0;  // 0: the file is one stretch
  std::uint64_t window_ = 0;
  bool shares_regions_ = false;
  static constexpr std::uint64_t kSharedWindow = 8;
  std::vector<std::uint64_t> claims_;  // with shares_regions_: by region modulo the window; under m_
  std::uint64_t floor_ = 1;  // with shares_regions_: the worker claims no region below it; under m_
  std::vector<Slot> slots_;
  struct KnownStart {
    std::uint64_t region = UINT64_MAX;
    std::optional<std::uint64_t> start;
  };
  std::vector<KnownStart> starts_;  // by region modulo the window; under m_

  std::mutex m_;
  std::condition_variable wake_workers_, wake_stitcher_;
  std::uint64_t next_job_ = 0;
  std::uint64_t taken_ = 0;  // regions below this are consumed
  bool quit_ = false;
  std::size_t idle_ = 0;  // workers waiting for a region
  // While the calling thread reads a long line: what a worker runs to help,
  // returning once the line is read, and how many run it.
  const std::function<void()>* help_ = nullptr;
  std::size_t helping_ = 0;
  State guess_;
  std::vector<S> spares_;
  std::vector<std::thread> workers_;
};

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
      if (long_line && !workers_.empty() && cuts_long_lines()) accepted = read_long_line(at, stop, result.state);
      if (!accepted) accepted = read(at, stop, result.state, true);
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

#include "pass/long_line_parts.h"

namespace torv {

template <class Work>
StretchPassResult<Work> run_stretch_pass(const LogSource& source, Work& work, const typename Work::State& initial,
                                         const StretchOptions& options, std::size_t max_line_bytes) {
  stretch_detail::Pass<Work> pass(source, work, options, max_line_bytes, initial);
  pass.plan();
  return pass.stitch(initial);
}

}  // namespace torv
