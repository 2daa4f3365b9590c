#include "log/line_ends.h"

#include <cstring>
#include <vector>

#include "log/log_source.h"

namespace torv {
namespace {

constexpr std::size_t kScanChunk = std::size_t{64} << 10;

LineEnds decide(bool any_cr, bool any_lf) {
  return any_cr ? LineEnds::cr : any_lf ? LineEnds::lf : LineEnds::unknown;
}

}  // namespace

LineEnds line_ends_of(std::string_view text) {
  return decide(text.find('\r') != std::string_view::npos, text.find('\n') != std::string_view::npos);
}

LineEnds line_ends_of(const LogSource& source, std::uint64_t from) {
  // Any CR makes CR the line end, whether an LF came first or not.
  std::vector<char> buf(kScanChunk);
  bool any_lf = false;
  std::size_t n = 0;
  // A log's last line end is most often near its end, also where its first
  // lies far behind a huge first line: that much is looked at first.
  const std::uint64_t size = source.size();
  if (size > from + kScanChunk && source.read_at(size - kScanChunk, buf.data(), buf.size(), n, nullptr) &&
      std::memchr(buf.data(), '\r', n)) {
    return LineEnds::cr;
  }
  for (std::uint64_t at = from; source.read_at(at, buf.data(), buf.size(), n, nullptr) && n > 0; at += n) {
    if (std::memchr(buf.data(), '\r', n)) return LineEnds::cr;
    any_lf = any_lf || std::memchr(buf.data(), '\n', n);
  }
  return decide(false, any_lf);
}

}  // namespace torv
