#include "log/line_starts.h"

#include <algorithm>
#include <vector>

namespace torv {
namespace {

// Most lines are short: a small read finds the next start, larger reads go
// on where it did not.
constexpr std::size_t kFirstChunk = std::size_t{4} << 10;
constexpr std::size_t kChunk = std::size_t{64} << 10;

}  // namespace

std::optional<std::uint64_t> first_line_start(const LogSource& source, std::uint64_t from, std::uint64_t to,
                                              LineEnds ends) {
  using Found = std::optional<std::uint64_t>;
  auto below_to = [to](std::uint64_t start) { return start < to ? Found(start) : std::nullopt; };
  if (from == 0) return below_to(0);
  if (ends == LineEnds::unknown || from >= to) return std::nullopt;
  // The scan starts one byte early: a line end just before `from` makes
  // `from` itself a line start. A CR there may be the first half of CR LF,
  // which is told apart by one more byte.
  std::uint64_t at = from >= 2 && ends == LineEnds::cr ? from - 2 : from - 1;
  const char end = line_end_byte(ends);
  // A start must lie before `to`; one byte more tells CR LF from a lone CR.
  std::vector<char> buf(static_cast<std::size_t>(std::min<std::uint64_t>(kFirstChunk, to + 1 - at)));
  for (;;) {
    std::size_t n = 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), to + 1 - at));
    if (!source.read_at(at, buf.data(), want, n, nullptr) || n == 0) return std::nullopt;
    const std::string_view bytes(buf.data(), n);
    for (std::size_t k = bytes.find(end); k != std::string_view::npos; k = bytes.find(end, k + 1)) {
      if (k + 1 == n && at + n < source.size()) break;  // whether an LF follows is in the next chunk
      std::uint64_t start = at + k + line_end_size(bytes, k);
      if (start >= from) return below_to(start);
    }
    // Read again from the last byte when it may be a CR waiting for its LF.
    std::uint64_t next = at + n - (n > 1 && bytes.back() == end ? 1 : 0);
    if (next >= to) return std::nullopt;
    at = next;
    if (buf.size() < kChunk) buf.resize(kChunk);
  }
}

}  // namespace torv
