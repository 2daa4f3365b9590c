#include "pass/stretch_pass.h"

#include <algorithm>
#include <optional>

#include "pass/thread_count.h"

namespace torv {
namespace {

constexpr unsigned kMaxThreads = 8;
constexpr std::size_t kStretchBuffer = std::size_t{64} << 10;

}  // namespace

unsigned default_thread_count() { return std::clamp(usable_processors(), 1u, kMaxThreads); }

namespace stretch_detail {

StretchScratch& open_stretch(const LogSource& source, std::uint64_t start, std::uint64_t stop, LineEnds ends,
                             std::size_t max_line_bytes, const InsideLine* inside) {
  thread_local StretchScratch scratch;
  scratch.reader.read_chunk_bytes = kStretchBuffer;
  scratch.writer.block_bytes = kStretchBuffer;
  scratch.reader.max_line_bytes = max_line_bytes;
  if (inside) {
    scratch.reader.open_inside_line(source, start, inside->left, inside->end_bytes, stop, ends, inside->port,
                                    inside->port_problem);
  } else {
    scratch.reader.open_range(source, start, stop, ends);
  }
  return scratch;
}

namespace {

// A few short lines back: far enough that the stretch before most likely
// has no packet open there, near enough to cost next to nothing.
constexpr std::uint64_t kLookBack = std::uint64_t{64} << 10;

// Reads from the first line start in [from, to) on to the first line start
// at or after `to` where no packet is open, showing `look` the packets whose
// id is not in `unseen`; returns where it ended, or nothing where it could
// not read there.
std::optional<std::uint64_t> look_through(const LogSource& source, std::uint64_t from, std::uint64_t to,
                                          LineEnds ends, std::size_t max_line_bytes, const IdSet& unseen,
                                          const PacketLook& look) {
  const auto begin = first_line_start(source, from, to, ends);
  if (!begin) return std::nullopt;
  struct Reader {
    LogStreamState state;
    LogReader reader{state};
  };
  thread_local Reader r;
  r.reader.read_chunk_bytes = kLookBack;
  r.reader.max_line_bytes = max_line_bytes;
  r.reader.open_range(source, *begin, to, ends);
  std::string_view text;
  while (!r.reader.input_ended()) {
    if (r.reader.pass_line(unseen)) continue;
    const bool cut = r.reader.next_packet_view(text);
    if (cut && text.size() >= 4 && !unseen.has(hex_to_integer(text))) look(text, r.reader.server_port());
  }
  const bool found = !r.reader.read_failed() && r.reader.ended_at_stop();
  const std::uint64_t end = r.reader.position();
  r.reader.close_input();
  if (!found) return std::nullopt;
  return end;
}

}  // namespace

std::uint64_t likely_start(const LogSource& source, std::uint64_t start, LineEnds ends, std::size_t max_line_bytes,
                           const IdSet& unseen, const PacketLook& look) {
  return look_through(source, start > kLookBack ? start - kLookBack : 0, start, ends, max_line_bytes, unseen, look)
      .value_or(start);
}

void look_further_back(const LogSource& source, std::uint64_t start, LineEnds ends, std::size_t max_line_bytes,
                       const IdSet& unseen, const PacketLook& look) {
  constexpr std::uint64_t kFurther = 4 * kLookBack;
  if (start <= kLookBack) return;
  const std::uint64_t to = start - kLookBack;
  look_through(source, to > kFurther ? to - kFurther : 0, to, ends, max_line_bytes, unseen, look);
}

}  // namespace stretch_detail

}  // namespace torv
