#include "pass/stretch_pass.h"

#include <algorithm>

#include "pass/thread_count.h"

namespace torv {
namespace {

constexpr unsigned kMaxThreads = 8;
constexpr std::size_t kStretchBuffer = std::size_t{64} << 10;

}  // namespace

unsigned default_thread_count() { return std::clamp(usable_processors(), 1u, kMaxThreads); }

namespace stretch_detail {

StretchScratch& open_stretch(const LogSource& source, std::uint64_t start, std::uint64_t stop, LineEnds ends,
                             std::size_t max_line_bytes) {
  thread_local StretchScratch scratch;
  scratch.reader.read_chunk_bytes = kStretchBuffer;
  scratch.writer.block_bytes = kStretchBuffer;
  scratch.reader.max_line_bytes = max_line_bytes;
  scratch.reader.open_range(source, start, stop, ends);
  return scratch;
}

}  // namespace stretch_detail

}  // namespace torv
