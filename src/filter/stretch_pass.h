// One pass over a log, read in stretches on several threads, with the result
// of a single pass from the start.
//
// The file is cut into regions of region_bytes. The stretch of region j
// starts at the first line start inside it and ends at the first line start
// at or after region j + 1 where no packet is left open. A stretch is read as
// if the file began there: no open packet and an assumed own character (the
// one known when its reading began). The stitcher takes the stretches in file
// order and accepts one only when the accepted text so far ends exactly where
// it begins, and, where the own name changes the output, its assumed own
// character was the true one; otherwise it reads that part again itself from
// the true state (where only the own character was wrong, just the part
// before the stretch learned it). A reread starts where the accepted text
// ends and stops like a stretch, so no text is read more than a few times and
// the work stays linear in the file; memory holds a window of stretches.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "filter/packet_filter.h"
#include "filter/pass_report.h"
#include "log/log_stream.h"

namespace torv {

struct StretchOptions {
  unsigned threads = 0;  // 0: default_thread_count()
  std::uint64_t region_bytes = std::uint64_t{512} << 10;
  // Once this turns true, a save or a render ends at its next packet or
  // stretch and fails with kStopped; a save then leaves no file behind.
  const std::atomic<bool>* stop = nullptr;

  bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
};

inline constexpr char kStopped[] = "stopped";

// Called on the calling thread now and then with the bytes read so far and
// the file's size.
using PassProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// What reading one stretch yields; line numbers count from its first line.
struct Stretch {
  bool ok = true;
  std::string error;
  std::uint64_t end = 0;    // offset of the line start where it ended
  bool at_eof = false;      // ended at the end of the file, not at its stop
  std::uint64_t lines = 0;  // lines read, passed-over ones included
  ProblemLog problems;
  std::string output;
  std::u16string text;  // text that output refers to in order, if any
  OwnCharacter own;  // as the stretch left it
  bool own_set = false;  // a packet 511 set it
  PassReport report;  // what the stretch's reading counted

  // The first line start behind the first packet 511: from there on the
  // output no longer depends on the own character the stretch began with.
  struct OwnFree {
    std::uint64_t offset = 0;
    std::uint64_t output_bytes = 0;
    std::uint64_t text_units = 0;
    std::uint64_t lines = 0;
    std::uint64_t problems_total = 0;
    std::size_t problems_kept = 0;
    PassReport report;
  };
  std::optional<OwnFree> own_free;
};

// Reads the stretch from line start `start` to `stop` (see LogReader::open_range)
// into the buffers of `spare`, a stretch already consumed.
using StretchReader = std::function<Stretch(std::uint64_t start, std::uint64_t stop, LineEnds ends,
                                            const OwnCharacter& own_in, Stretch&& spare)>;

// An empty stretch that keeps the buffers of `spare`, so that memory once
// taken is used again instead of piling up in the allocator.
inline Stretch reuse(Stretch&& spare) {
  Stretch s;
  s.output = std::move(spare.output);
  s.output.clear();
  s.text = std::move(spare.text);
  s.text.clear();
  return s;
}
// Takes each accepted stretch in file order; false stops the pass.
using StretchSink = std::function<bool(const Stretch& stretch)>;

struct StretchPassResult {
  bool ok = true;
  std::string error;
  ProblemLog problems;
  OwnCharacter own;
  PassReport report;  // of the accepted stretches only
};

// Threads a pass uses when StretchOptions does not say: one per processor the
// process may run on, at most 8.
unsigned default_thread_count();

// What a stretch reader reads and writes with. Kept per thread, so that
// stretch after stretch reuses the same buffers, and small, since many
// stretches are in memory at once.
struct StretchScratch {
  LogStreamState state;
  LogReader reader{state};
  LogWriter writer{state};
};
// The calling thread's scratch, its reader opened on the stretch.
StretchScratch& open_stretch(const LogSource& source, std::uint64_t start, std::uint64_t stop, LineEnds ends,
                             std::size_t max_line_bytes);

// For stretch readers. After each packet: notes, the first time the own
// character has been set and no packet is open, where the output stops
// depending on the own character the stretch began with.
void note_own_free(Stretch& s, const LogReader& reader, const LogStreamState& state, std::uint64_t output_bytes);
// Once the reader has stopped: where and how the stretch ended, its lines
// and its problems.
void finish_stretch(Stretch& s, LogReader& reader, LogStreamState& state);

// False in `used` when the file is too small or has no line ends to split
// at, or one thread is all there is; nothing is read then.
StretchPassResult run_in_stretches(const LogSource& source, const OwnCharacter& own_in, bool own_changes_output,
                                   const StretchReader& read, const StretchSink& sink, const StretchOptions& options,
                                   bool& used);

}  // namespace torv
