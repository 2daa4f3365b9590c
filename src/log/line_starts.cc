#include "log/line_starts.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace torv {
namespace {

constexpr std::size_t kChunk = std::size_t{64} << 10;

struct File {
  explicit File(const std::string& path) : f(std::fopen(path.c_str(), "rb")) {}
  ~File() {
    if (f) std::fclose(f);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool seek(std::uint64_t at) const {
    return f && at <= static_cast<std::uint64_t>(LONG_MAX) && std::fseek(f, static_cast<long>(at), SEEK_SET) == 0;
  }
  std::FILE* f;
};

}  // namespace

LineEnds detect_line_ends(const std::string& path) {
  File file(path);
  if (!file.f) return LineEnds::unknown;
  // Any CR makes CR the line end, whether an LF came first or not.
  std::vector<char> buf(kChunk);
  bool any_lf = false;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), file.f)) {
    if (std::memchr(buf.data(), '\r', n)) return LineEnds::cr;
    any_lf = any_lf || std::memchr(buf.data(), '\n', n);
  }
  return any_lf ? LineEnds::lf : LineEnds::unknown;
}

std::optional<std::uint64_t> first_line_start(const std::string& path, std::uint64_t from, std::uint64_t to,
                                              LineEnds ends) {
  using Found = std::optional<std::uint64_t>;
  auto below_to = [to](std::uint64_t start) { return start < to ? Found(start) : std::nullopt; };
  if (from == 0) return below_to(0);
  if (ends == LineEnds::unknown || from >= to) return std::nullopt;
  File file(path);
  // A line end just before `from` makes `from` itself a line start.
  if (ends == LineEnds::cr && from >= 2) {
    char two[2];
    if (!file.seek(from - 2) || std::fread(two, 1, 2, file.f) != 2) return std::nullopt;
    if (two[0] == '\r' && two[1] == '\n') return below_to(from);
  }
  std::uint64_t at = from - 1;  // file offset of buf[0]
  if (!file.seek(at)) return std::nullopt;
  const char end = ends == LineEnds::cr ? '\r' : '\n';
  std::vector<char> buf(kChunk);
  std::optional<std::uint64_t> behind_cr;  // a CR ended the last chunk; an LF may follow it
  for (;;) {
    std::size_t n = std::fread(buf.data(), 1, buf.size(), file.f);
    if (behind_cr) return below_to(*behind_cr + (n > 0 && buf[0] == '\n' ? 1 : 0));
    if (n == 0) return std::nullopt;
    const void* hit = std::memchr(buf.data(), end, n);
    if (!hit) {
      at += n;
      if (at >= to) return std::nullopt;
      continue;
    }
    std::size_t k = static_cast<std::size_t>(static_cast<const char*>(hit) - buf.data());
    std::uint64_t start = at + k + 1;
    if (ends == LineEnds::cr) {
      if (start >= to) return std::nullopt;
      if (k + 1 == n) {
        behind_cr = start;
        at += n;
        continue;
      }
      if (buf[k + 1] == '\n') ++start;
    }
    return below_to(start);
  }
}

}  // namespace torv
