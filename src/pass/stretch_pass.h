// The one driver of every pass over a log (the save, the own character, the
// render): the log read in stretches, on several threads where there are
// several, with the result of a single pass from the start.
//
// The rule a pass keeps so that the split gives that result: reading a packet
// depends on no state of earlier packets except one value the pass carries
// (its State: the own character), and every stretch begins at a line start
// where no packet is open. A reading thread then reads its stretch as if the
// file began there, from the State known when it began.
//
// The file is cut into regions of region_bytes. The stretch of region j
// starts at the first line start inside it (where a look a little back says
// a packet is open there, at the first one behind it where none is) and ends
// at the first line start at or after region j + 1 where no packet is left
// open. The calling thread takes the stretches in file order and accepts one
// only when the accepted text so far ends exactly where it begins and, where
// the State changes the output, the State it began with was the true one;
// otherwise it reads that part again itself from the true State (where only
// the State was wrong, just the part before the stretch set it). A reread
// starts where the accepted text ends and stops like a stretch, so no text
// is read more than a few times and the work stays linear in the file;
// memory holds a window of stretches. With one thread there are no workers: the calling thread reads
// the stretches one after the other, each from the true State, and a file too
// small to split, or with no line end to split at, is one stretch. With two
// threads, a pass may have one worker claim regions and the calling thread
// read every region it comes to that the worker has not claimed, the same way
// from the true State.
//
// A pass is a Work type:
//   using State    = ...;  copied and compared (==); the driver never looks in
//   using Counters = ...;  counted while reading: Counters{}, +=, since(earlier)
//   using Output   = ...;  what a stretch leaves for the calling thread besides
//                          the log it writes (NoOutput, or see NoOutput;
//                          held_bytes() is the memory it keeps when cleared)
//   using Scratch  = ...;  what read() keeps from step to step of a stretch
//   static constexpr bool kWritesLog;   reading threads write a log, and then
//   OutputFile* log_file() const;  where accepted stretches' logs go: the driver
//       writes a stretch it reads itself straight there (its log stays empty)
//   bool state_changes_output;
//   void read(StretchReading<Work>&) const;  on a reading thread, while input
//       is left: reads the next packet (or a whole line that can go out as it
//       came in) and writes into its stretch
//   bool accept(const Stretch<Work>&);  on the calling thread, each accepted
//       stretch in file order; false stops the pass
//   bool cuts_long_lines;  optional: false where a long line is better
//       streamed by the calling thread than cut into parts read on several
//   bool calling_thread_reads;  optional: true where, on two threads, the
//       calling thread costs less reading every other region itself (from
//       the true State, as with one thread) than taking over a second
//       worker's stretches
// Counters and the Output count and hold accepted readings only: a stretch
// read again counts once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "log/field_cursor.h"
#include "log/line_ends.h"
#include "log/line_starts.h"
#include "log/log_source.h"
#include "log/log_stream.h"
#include "pass/outcome.h"

namespace torv {

struct StretchOptions {
  // Regions of a size that follows the threads (region_bytes_for).
  static constexpr std::uint64_t kByThreads = UINT64_MAX;
  unsigned threads = 0;  // 0: default_thread_count()
  std::uint64_t region_bytes = kByThreads;  // 0: the log is one stretch
  // Once this turns true, a save or a render ends within a few thousand
  // packets and fails with kStopped; a save then leaves no file behind.
  const std::atomic<bool>* stop = nullptr;

  bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
};

inline constexpr char kStopped[] = "stopped";

// Each region but the first begins with a look back for where a packet may
// be open: larger regions where there are a few threads make that a small
// part of the reading, and smaller ones where there are many keep the window
// of stretches in memory small and the threads busy to the end. One thread
// reads the stretches in turn and looks back at none.
constexpr std::uint64_t region_bytes_for(unsigned threads) {
  return std::uint64_t{512} << (threads == 2 ? 12 : threads >= 3 && threads <= 4 ? 11 : 10);
}

// Called on the calling thread now and then with the bytes read so far and
// the file's size.
using PassProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Threads a pass uses when StretchOptions does not say: one per processor the
// process may run on, at most 8.
unsigned default_thread_count();

// The Output of a pass whose stretches leave nothing but the log they write.
// Another Output has the same members: a Mark of how much it holds, the part
// of another behind a Mark appended, clear() keeping its buffers, and a
// reserve for a stretch of that many bytes.
struct NoOutput {
  struct Mark {};
  Mark mark() const { return {}; }
  void append_tail(const NoOutput&, const Mark&) {}
  void clear() {}
  void reserve(std::uint64_t) {}
  std::size_t held_bytes() const { return 0; }
};

// The Scratch of a pass that keeps nothing from step to step.
struct NoScratch {};

// The Counters of a pass that counts nothing.
struct NoCounters {
  NoCounters& operator+=(const NoCounters&) { return *this; }
  NoCounters since(const NoCounters&) const { return {}; }
};

// What reading one stretch yields; line numbers count from its first line.
template <class Work>
struct Stretch : Outcome {
  using State = typename Work::State;
  using Counters = typename Work::Counters;
  using Output = typename Work::Output;

  std::uint64_t end = 0;    // offset of the line start where it ended
  bool at_eof = false;      // ended at the end of the file, not at its stop
  // Ended before a long line, left to the calling thread: it streams the
  // line as it reads it, where this thread would have held its whole output.
  bool before_long_line = false;
  std::uint64_t lines = 0;  // lines read, passed-over ones included
  std::uint64_t lines_passed_over = 0;
  ProblemLog problems;
  // What the reading thread wrote, when the Work writes a log: log_head, then
  // log from log_from on (a stretch whose head was read again keeps the rest
  // where it was written rather than copying it behind the head).
  std::string log;
  std::string log_head;
  std::size_t log_from = 0;
  bool log_write_failed = false;  // writing it to the Work's file failed
  Output out;
  State state;  // as the stretch left it
  bool state_set = false;  // read() sets it when a packet set the State
  Counters counters;

  // The first line start behind the packet that first set the State: from
  // there on the stretch no longer depends on the State it began with.
  struct StateFree {
    std::uint64_t offset = 0;
    std::uint64_t log_bytes = 0;
    typename Output::Mark out;
    std::uint64_t lines = 0;
    std::uint64_t lines_passed_over = 0;
    std::uint64_t problems_total = 0;
    std::size_t problems_kept = 0;
    Counters counters;
  };
  std::optional<StateFree> state_free;
};

// What read() reads and writes with.
template <class Work>
struct StretchReading {
  LogStreamState& state;  // the reader's and the writer's
  LogReader& reader;
  LogWriter& writer;  // into stretch.log
  FieldCursor& cursor;
  Stretch<Work>& stretch;
  typename Work::Scratch& scratch;  // new for each stretch
  // The stretch is read on the calling thread from the true State and taken
  // as it is read, so read() may do the calling thread's part at once, in
  // file order (accept() then gets what is left); a log goes straight to
  // log_file().
  bool direct = false;

  // The next packet into cursor.pa; false as LogReader::next_packet.
  bool next_packet() { return reader.next_packet(cursor.pa); }
};

template <class Work>
struct StretchPassResult : Outcome {
  ProblemLog problems;
  typename Work::State state;
  typename Work::Counters counters;
  std::uint64_t lines_passed_over = 0;
};

// Runs work over the log from `initial`; every stretch reads the one open
// source. The result's error is kStopped when options.stop ended it, and says
// so when the log shrank or was replaced while it was read.
template <class Work>
StretchPassResult<Work> run_stretch_pass(const LogSource& source, Work& work, const typename Work::State& initial,
                                         const StretchOptions& options,
                                         std::size_t max_line_bytes = LogReader::kDefaultMaxLineBytes);

}  // namespace torv

#include "pass/stretch_pass_driver.h"
