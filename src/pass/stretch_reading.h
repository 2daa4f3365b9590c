// How one stretch is read, and how two readings are put together; part of
// pass/stretch_pass_driver.h.
#pragma once

#include <optional>
#include <string>

#include "pass/stretch_pass.h"

namespace torv {
namespace stretch_detail {

// What a reading thread reads and writes with. Kept per thread, so that
// stretch after stretch reuses the same buffers.
struct StretchScratch {
  LogStreamState state;
  LogReader reader{state};
  LogWriter writer{state};
};
// A stretch that begins inside a long line: see LogReader::open_inside_line.
struct InsideLine {
  std::uint64_t left = 0;
  std::size_t end_bytes = 0;
  std::int16_t port = 0;
  bool port_problem = false;
};
// The calling thread's scratch, its reader opened on the stretch.
StretchScratch& open_stretch(const LogSource& source, std::uint64_t start, std::uint64_t stop, LineEnds ends,
                             std::size_t max_line_bytes, const InsideLine* inside = nullptr);

// Packets between two looks at the stop flag.
constexpr std::uint64_t kStopCheckMask = 0x3FFF;
// Whole lines a stretch written straight to the Work's file collects before
// each write.
constexpr std::size_t kDirectBlock = std::size_t{1} << 20;

// Passes a stretch's writes on to the Work's file and leaves closing it to
// the Work.
class ForwardingOutput final : public OutputFile {
 public:
  explicit ForwardingOutput(OutputFile& to) : to_(to) {}
  bool write(const char* data, std::size_t size) override { return to_.write(data, size); }
  bool close() override { return true; }
  std::string error() const override { return to_.error(); }

 private:
  OutputFile& to_;
};

// Reads the stretch from line start `start` to `stop` (see
// LogReader::open_range) from `state_in`, into the buffers of `spare`, a
// stretch already consumed, so that memory once taken is used again.
// `direct`: see StretchReading::direct; the log then goes straight to the
// Work's file. With `inside`, the stretch begins inside a long line.
// `hand_over`: it ends before a long line (as every stretch not read
// directly does), for the calling thread to cut.
template <class Work>
Stretch<Work> read_stretch(const Work& work, const LogSource& source, std::uint64_t start, std::uint64_t stop,
                           LineEnds ends, std::size_t max_line_bytes, const StretchOptions& options,
                           const typename Work::State& state_in, Stretch<Work>&& spare, bool direct,
                           const InsideLine* inside = nullptr, bool hand_over = false) {
  Stretch<Work> s;
  s.ok = true;
  s.log = std::move(spare.log);
  s.log.clear();
  s.log_head = std::move(spare.log_head);
  s.log_head.clear();
  s.out = std::move(spare.out);
  s.out.clear();
  s.state = state_in;
  StretchScratch& thread = open_stretch(source, start, stop, ends, max_line_bytes, inside);
  LogStreamState& state = thread.state;
  LogReader& reader = thread.reader;
  LogWriter& writer = thread.writer;
  writer.inside_line = inside && Work::kWritesLog;
  reader.hand_over_long_lines = !direct || hand_over;
  reader.keeps_line_prefix = Work::kWritesLog;
  if (stop != UINT64_MAX && stop > start) s.out.reserve(stop - start);
  StringOutputFile memory(s.log);
  std::optional<ForwardingOutput> forward;
  const std::size_t block = writer.block_bytes;
  OutputFile* file = nullptr;
  if constexpr (Work::kWritesLog) file = direct ? work.log_file() : nullptr;
  if (file) {
    forward.emplace(*file);
    writer.block_bytes = kDirectBlock;
    writer.open_output(&*forward);
  } else {
    // The lines gather in the writer's block, in the room of the spare's
    // log, and become the log at the end in place of a copy.
    writer.block_bytes = SIZE_MAX;
    writer.open_output(&memory);
    if constexpr (Work::kWritesLog) {
      writer.gather_in(s.log, stop != UINT64_MAX && stop > start ? static_cast<std::size_t>(stop - start) * 5 / 4 : 0);
    }
  }
  FieldCursor cursor;
  typename Work::Scratch work_scratch{};
  StretchReading<Work> r{state, reader, writer, cursor, s, work_scratch, direct};
  std::uint64_t steps = 0;
  while (!reader.input_ended()) {
    if ((++steps & kStopCheckMask) == 0 && options.stopped()) {
      s.fail(kStopped);
      break;
    }
    work.read(r);
    if (s.state_set && !s.state_free && state.hex_empty()) {
      s.state_free = typename Stretch<Work>::StateFree{
          reader.position(),     writer.bytes_out(),   s.out.mark(),  reader.lines_read(), state.lines_passed_over,
          state.problems.total, state.problems.kept.size(), s.counters};
    }
  }
  s.log_write_failed = !writer.close_output();
  writer.block_bytes = block;
  writer.inside_line = false;
  if (reader.read_failed()) s.fail(reader.read_error_text());
  s.end = reader.position();
  s.at_eof = !reader.ended_at_stop();
  s.before_long_line = reader.stopped_before_long_line();
  s.lines = reader.lines_read();
  s.lines_passed_over = state.lines_passed_over;
  s.problems = std::move(state.problems);
  reader.close_input();
  return s;
}

// Adds to `into` what `from`, a reading that goes on where `into` ends or
// one of `into`'s own start again, read behind `mark` (a default mark: all
// of it), as if one reading had gone on: its output, problems and counts,
// and where and with what State it ended. The log is left to the caller.
template <class Work>
void append_behind(Stretch<Work>& into, Stretch<Work>& from, const typename Stretch<Work>::StateFree& mark) {
  into.out.append_tail(from.out, mark.out);
  into.problems.append(from.problems, into.lines - mark.lines, mark.problems_kept, mark.problems_total);
  into.counters += from.counters.since(mark.counters);
  into.lines_passed_over += from.lines_passed_over - mark.lines_passed_over;
  into.lines += from.lines - mark.lines;
  into.log_write_failed = into.log_write_failed || from.log_write_failed;
  into.end = from.end;
  into.at_eof = from.at_eof;
  into.before_long_line = from.before_long_line;
  into.state = std::move(from.state);
}

}  // namespace stretch_detail
}  // namespace torv
