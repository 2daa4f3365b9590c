/*
 * Worker threads read regions ahead while the calling thread, in Pass::stitch, joins their
 * stretches in file order. A stretch travels through a ring of slots: a worker claims the next
 * region, reads it with no lock held and stores it, and taking it out lets a further region start.
 * The slots, the counters, the guessed own character and the spare buffers are shared under m_.
 * The stitcher alone knows the true own character and reads again what does not fit.
 */
#include "filter/stretch_pass.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "filter/thread_count.h"
#include "log/line_starts.h"

namespace torv {
namespace {

constexpr unsigned kMaxThreads = 8;
constexpr std::size_t kStretchBuffer = std::size_t{64} << 10;

unsigned thread_count(const StretchOptions& o) { return o.threads ? o.threads : default_thread_count(); }

// What a worker hands over for one region. An empty start means that no line begins there; done is
// set all the same, or the stitcher would wait forever.
struct Slot {
  bool done = false;
  std::optional<std::uint64_t> start;
  OwnCharacter own_in;
  Stretch stretch;
};

class Pass {
 public:
  Pass(const LogSource& source, std::uint64_t size, LineEnds ends, const OwnCharacter& own_in, bool own_matters,
       const StretchReader& read, const StretchOptions& o, unsigned threads)
      : source_(source), size_(size), ends_(ends), own_matters_(own_matters), read_(read), region_(o.region_bytes),
        regions_((size + o.region_bytes - 1) / o.region_bytes), window_(threads + 2), slots_(window_),
        guess_(own_in) {
    for (unsigned i = 0; i < threads; ++i) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;  // fewer threads than asked for; none at all is handled by the caller
      }
    }
  }
  bool started() const { return !workers_.empty(); }
  ~Pass() {
    {
      // Set under the lock, so that a worker about to sleep cannot miss it. The threads use this
      // object's members and must be joined before those go.
      std::lock_guard<std::mutex> lock(m_);
      quit_ = true;
    }
    wake_workers_.notify_all();
    for (auto& t : workers_) t.join();
  }

  StretchPassResult stitch(const OwnCharacter& own_in, const StretchSink& sink);

 private:
  // The last region has no stop, so its stretch runs to the end of the file: with size 1000 and
  // regions of 400, the stops are 400, 800 and UINT64_MAX.
  std::uint64_t stop_of(std::uint64_t region) const {
    std::uint64_t next = (region + 1) * region_;
    return next >= size_ ? UINT64_MAX : next;
  }
  void work();
  // The stretch read from `at` as if it had begun with `own`: only the part
  // before it set the own character itself is read again.
  std::optional<Stretch> with_own(Stretch s, std::uint64_t at, const OwnCharacter& own);
  // Waits for region j's stretch and frees its slot once taken.
  Slot take(std::uint64_t j);
  Stretch spare();
  void give_back(Stretch&& s);

  const LogSource& source_;
  std::uint64_t size_;
  LineEnds ends_;
  bool own_matters_;
  const StretchReader& read_;
  std::uint64_t region_;
  std::uint64_t regions_;
  std::uint64_t window_;
  std::vector<Slot> slots_;

  std::mutex m_;
  std::condition_variable wake_workers_, wake_stitcher_;
  std::uint64_t next_job_ = 0;
  std::uint64_t taken_ = 0;  // regions below this are consumed
  bool quit_ = false;
  OwnCharacter guess_;
  std::vector<Stretch> spares_;
  std::vector<std::thread> workers_;
};

void Pass::work() {
  for (;;) {
    std::uint64_t j;
    OwnCharacter guess;
    {
      std::unique_lock<std::mutex> lock(m_);
      // Region j shares its slot with region j - window_, so it waits until that one is taken:
      // with 4 threads the window is 6, and region 6 starts only after region 0 has left slot 0.
      wake_workers_.wait(lock, [&] { return quit_ || (next_job_ < regions_ && next_job_ < taken_ + window_); });
      if (quit_) return;
      j = next_job_++;
      guess = guess_;
    }
    Slot slot;
    try {
      slot.start = first_line_start(source_, j * region_, std::min((j + 1) * region_, size_), ends_);
      if (slot.start) slot.stretch = read_(*slot.start, stop_of(j), ends_, guess, spare());
    } catch (const std::bad_alloc&) {
      // The pass fails with a reason if it needs this stretch, instead of
      // ending the program from a thread.
      slot.stretch = Stretch{};
      slot.stretch.ok = false;
      slot.stretch.error = "not enough memory";
    }
    slot.own_in = std::move(guess);
    slot.done = true;
    {
      std::lock_guard<std::mutex> lock(m_);
      slots_[j % window_] = std::move(slot);
    }
    wake_stitcher_.notify_one();
  }
}

Stretch Pass::spare() {
  std::lock_guard<std::mutex> lock(m_);
  if (spares_.empty()) return {};
  Stretch s = std::move(spares_.back());
  spares_.pop_back();
  return s;
}

void Pass::give_back(Stretch&& s) {
  std::lock_guard<std::mutex> lock(m_);
  if (spares_.size() < window_ + workers_.size()) spares_.push_back(std::move(s));
}

Slot Pass::take(std::uint64_t j) {
  Slot slot;
  {
    std::unique_lock<std::mutex> lock(m_);
    Slot& s = slots_[j % window_];
    wake_stitcher_.wait(lock, [&] { return s.done; });
    slot = std::move(s);
    s = Slot{};
    taken_ = j + 1;
  }
  wake_workers_.notify_one();  // one more region may be read
  return slot;
}

// Returns nothing where the two parts cannot be joined; the caller then reads the whole stretch
// again. A full problem list is refused, since problems left out of it could not be carried over.
std::optional<Stretch> Pass::with_own(Stretch s, std::uint64_t at, const OwnCharacter& own) {
  if (!s.ok || !s.own_free || s.problems.kept.size() >= ProblemLog::kKept) return std::nullopt;
  const Stretch::OwnFree& free = *s.own_free;
  Stretch head = read_(at, free.offset, ends_, own, spare());
  if (!head.ok || head.end != free.offset || head.lines != free.lines) return std::nullopt;
  // Only what lies behind the old head is appended: if that was 300 of 1000 bytes and the new head
  // has 310, the result has 1010.
  head.output.append(s.output, free.output_bytes);
  head.text.append(s.text, free.text_units);
  for (std::size_t i = free.problems_kept; i < s.problems.kept.size(); ++i) {
    head.problems.kept.push_back(std::move(s.problems.kept[i]));
  }
  head.problems.total += s.problems.total - free.problems_total;
  head.report += s.report.since(free.report);
  head.end = s.end;
  head.at_eof = s.at_eof;
  head.lines = s.lines;
  head.own = std::move(s.own);
  head.own_set = true;
  give_back(std::move(s));
  return head;
}

StretchPassResult Pass::stitch(const OwnCharacter& own_in, const StretchSink& sink) {
  StretchPassResult result;
  result.own = own_in;
  std::uint64_t at = 0;     // line start where the accepted text ends
  std::uint64_t lines = 0;  // lines accepted so far
  std::uint64_t next = 0;   // next region whose slot has not been taken
  for (;;) {
    std::uint64_t region = at / region_;
    std::optional<Stretch> accepted;
    if (region < regions_) {
      // Stretches of regions behind `at` were overtaken by a reread.
      while (next < region) give_back(std::move(take(next++).stretch));
      // Here next equals region, since an accepted stretch ends at or behind the start of the
      // following region. Overtaken regions are taken too, not skipped, because taken_ is what
      // lets the workers go on.
      Slot slot = take(next++);
      if (slot.start == at) {
        if (!own_matters_ || slot.own_in == result.own) accepted = std::move(slot.stretch);
        else accepted = with_own(std::move(slot.stretch), at, result.own);
      } else {
        give_back(std::move(slot.stretch));
      }
    }
    // The reread has the same stop as a worker's stretch, so that the next region's stretch can
    // fit again.
    if (!accepted) {
      accepted = read_(at, region < regions_ ? stop_of(region) : UINT64_MAX, ends_, result.own, spare());
    }
    Stretch& s = *accepted;
    if (!s.ok) {
      result.ok = false;
      result.error = s.error;
      return result;
    }
    if (!sink(s)) {
      result.ok = false;
      return result;
    }
    // Must come before lines grows: the number passed is the count of lines in front of this
    // stretch.
    result.problems.append(s.problems, lines);
    result.report += s.report;
    lines += s.lines;
    if (s.own_set) {
      result.own = s.own;
      // Regions begun from now on start with this own character; those already being read keep
      // their old guess. The lock must end with this block, as give_back below locks m_ itself.
      std::lock_guard<std::mutex> lock(m_);
      guess_ = result.own;
    }
    at = s.end;
    const bool done = s.at_eof;
    give_back(std::move(s));
    if (done) return result;
  }
}

}  // namespace

unsigned default_thread_count() { return std::clamp(usable_processors(), 1u, kMaxThreads); }

// The result is good until the same thread calls this again, which reopens the same scratch, so a
// thread reads one stretch at a time.
StretchScratch& open_stretch(const LogSource& source, std::uint64_t start, std::uint64_t stop, LineEnds ends,
                             std::size_t max_line_bytes) {
  thread_local StretchScratch scratch;
  scratch.reader.read_chunk_bytes = kStretchBuffer;
  scratch.writer.block_bytes = kStretchBuffer;
  scratch.reader.max_line_bytes = max_line_bytes;
  scratch.reader.open_range(source, start, stop, ends);
  return scratch;
}

void note_own_free(Stretch& s, const LogReader& reader, const LogStreamState& state, std::uint64_t output_bytes) {
  if (!s.own_set || s.own_free || !state.hex_empty()) return;
  PassReport so_far = s.report;
  // s.report gets this count only in finish_stretch, so the copy needs it here for with_own to
  // subtract: with 3 lines passed over before this point and 10 in all, the tail counts 7.
  so_far.lines_passed_over = state.lines_passed_over;
  s.own_free = Stretch::OwnFree{reader.position(), output_bytes, s.text.size(), reader.lines_read(),
                                state.problems.total, state.problems.kept.size(), so_far};
}

void finish_stretch(Stretch& s, LogReader& reader, LogStreamState& state) {
  if (reader.read_failed()) {
    s.ok = false;
    s.error = reader.read_error_text();
  }
  s.end = reader.position();
  s.at_eof = !reader.ended_at_stop();
  s.lines = reader.lines_read();
  s.problems = std::move(state.problems);
  s.report.lines_passed_over = state.lines_passed_over;
  reader.close_input();
}

StretchPassResult run_in_stretches(const LogSource& source, const OwnCharacter& own_in, bool own_changes_output,
                                   const StretchReader& read, const StretchSink& sink, const StretchOptions& options,
                                   bool& used) {
  used = false;
  unsigned threads = thread_count(options);
  const std::uint64_t size = source.size();
  // With regions of 512 KiB, a file under 1 MiB is declined. The result returned then still says
  // ok, so callers must look at `used` first.
  if (threads < 2 || options.region_bytes == 0 || size < 2 * options.region_bytes) return {};
  LineEnds ends = line_ends_of(source);
  if (ends == LineEnds::unknown) return {};
  Pass pass(source, size, ends, own_in, own_changes_output, read, options, threads);
  if (!pass.started()) return {};
  used = true;
  return pass.stitch(own_in, sink);
}

}  // namespace torv
