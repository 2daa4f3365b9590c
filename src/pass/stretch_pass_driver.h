// The workings of run_stretch_pass; include pass/stretch_pass.h instead.
// The pass and its plan; its workers are in pass/stretch_workers.h, the
// calling thread's taking of their stretches in pass/stretch_stitching.h.
#pragma once

#include <algorithm>
#include <concepts>
#include <condition_variable>
#include <functional>
#include <mutex>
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

  S read(std::uint64_t start, std::uint64_t stop, const State& state_in, bool direct = false,
         bool hand_over = false) {
    return read_stretch(work_, source_, start, stop, ends_, max_line_, options_, state_in, spare(), direct, nullptr,
                        hand_over);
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

}  // namespace stretch_detail
}  // namespace torv

#include "pass/stretch_workers.h"
#include "pass/stretch_stitching.h"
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
