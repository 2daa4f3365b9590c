#include "filter/own_character_probe.h"

#include "filter/own_id_scan.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <optional>
#include <string>
#include <vector>


#include "log/hex.h"
#include "log/line_ends.h"
#include "log/line_fields.h"
#include "log/line_starts.h"
#include "log/log_stream.h"

namespace torv {
namespace {

constexpr std::uint64_t kProbe = std::uint64_t{512} << 10;
// The lines of a part are framed in a window of the log this large, a
// longer line piece by piece.
constexpr std::size_t kWindow = std::size_t{256} << 10;

// A packet 511 found, with the port of the line it ends on.
struct Found {
  std::string text;
  std::int16_t port = 0;
};

// Frames packets line after line as the log reader does with well-formed
// text: lengths of four digits, packets that run on over line ends. Where the
// reader would mend damaged text instead, the rest of the line is left; a
// guess that comes out wrong there is caught by the save.
class Framer {
 public:
  explicit Framer(std::vector<Found>& found) : found_(found) {}

  // A line's hex, or a piece of it where `ends` is false (a line longer than
  // the window, framed piece by piece).
  void line(std::string_view hex, std::string_view field2, bool ends = true) {
    if (dropping_) {
      dropping_ = !ends;
      return;
    }
    std::size_t i = 0;
    // The packet that ran on from before is completed first, so that only
    // its own bytes are copied.
    if (!carry_.empty()) {
      if (carry_.size() < 4) {
        i = std::min(4 - carry_.size(), hex.size());
        carry_.append(hex.data(), i);
        if (carry_.size() < 4) return;
      }
      const std::size_t need = length_of(carry_.data());
      if (need == 0) return drop(ends);
      const std::size_t take = std::min(need - carry_.size(), hex.size() - i);
      carry_.append(hex.data() + i, take);
      i += take;
      if (carry_.size() < need) return;
      check(std::string_view(carry_).substr(4), field2);
      carry_.clear();
    }
    while (hex.size() - i >= 4) {
      // Mostly upper-case digits: the length and the id read at once.
      std::uint16_t length = 0, id = 0;
      if (hex.size() - i >= 8 && upper_hex_8(hex.data() + i, length, id)) {
        if (length >= 0x8000) return drop(ends);
        const std::size_t need = 4 + 2 * std::size_t{length};
        if (hex.size() - i < need) break;
        if (need >= 8 && static_cast<std::int16_t>(id) == packet_id::kOwnCharacter) {
          check(hex.substr(i + 4, need - 4), field2);
        }
        i += need;
        continue;
      }
      const std::size_t need = length_of(hex.data() + i);
      if (need == 0) return drop(ends);
      if (hex.size() - i < need) break;  // it runs on into the next line
      check(hex.substr(i + 4, need - 4), field2);
      i += need;
    }
    if (i < hex.size()) carry_.assign(hex.data() + i, hex.size() - i);
  }

 private:
  // The hex bytes of the packet whose length is at p, or 0 where the length
  // is not one: the rest of the line is left there.
  static std::size_t length_of(const char* p) {
    const int a = hex_digit(p[0]), b = hex_digit(p[1]), c = hex_digit(p[2]), d = hex_digit(p[3]);
    if ((a | b | c | d) < 0 || a >= 8) return 0;
    return 4 + 2 * static_cast<std::size_t>((a << 12) | (b << 8) | (c << 4) | d);
  }
  void drop(bool ends) {
    carry_.clear();
    dropping_ = !ends;
  }
  void check(std::string_view body, std::string_view field2) {
    if (!is_own_character_packet(body)) return;
    bool out_of_range = false;
    found_.push_back({std::string(body), parse_server_port(field2, out_of_range)});
  }

  std::vector<Found>& found_;
  std::string carry_;
  bool dropping_ = false;  // the rest of the line is left
};

// A line that begins at `pos` and does not fit the window (its first `have`
// bytes in it), framed piece by piece: the offset of its line end, or none
// where it is left to the log reader.
std::optional<std::uint64_t> frame_long_line(const LogSource& log, std::uint64_t pos, std::uint64_t end,
                                             LineEnds ends, std::size_t max_line_bytes, std::vector<char>& window,
                                             std::size_t have, Framer& framer) {
  char* base = window.data();
  std::size_t space[3];
  if (!three_spaces(std::string_view(base, have), space)) return std::nullopt;
  const std::string field2(base + space[0] + 1, space[1] - space[0] - 1);
  const char end_byte = line_end_byte(ends);
  std::size_t from = space[2] + 1;
  for (std::uint64_t at = pos;;) {
    const void* hit = std::memchr(base + from, end_byte, have - from);
    const std::size_t stop = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : have;
    if (at + stop - pos > max_line_bytes) return std::nullopt;
    at += have;
    // A log that ends inside the line ends it.
    const bool last = hit || at >= end;
    framer.line(std::string_view(base + from, stop - from), field2, last);
    if (hit) return at - have + stop;
    if (last) return end;
    std::size_t got = 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(window.size(), end - at));
    if (!log.read_at(at, base, want, got, nullptr) || got == 0) return std::nullopt;
    have = got;
    from = 0;
  }
}

// Frames the lines of [begin, end), end a line start or the log's end; false
// where a line is left to the log reader.
bool frame_lines(const LogSource& log, std::uint64_t begin, std::uint64_t end, LineEnds ends,
                 std::size_t max_line_bytes, std::vector<char>& window, Framer& framer) {
  const char end_byte = line_end_byte(ends);
  std::uint64_t pos = begin;   // offset of window[0]
  std::size_t have = 0, at = 0;  // bytes in the window; where the next line begins
  for (;;) {
    char* base = window.data();
    const char* hit = at < have ? static_cast<const char*>(std::memchr(base + at, end_byte, have - at)) : nullptr;
    const bool more = pos + have < end;
    // A CR last in the window may have its LF behind it.
    if (more && (!hit || (ends == LineEnds::cr && hit + 1 == base + have))) {
      if (at == 0 && have == window.size()) {
        const auto after = frame_long_line(log, pos, end, ends, max_line_bytes, window, have, framer);
        if (!after) return false;
        pos = *after;
        have = 0;
        continue;
      }
      std::memmove(base, base + at, have - at);
      pos += at;
      have -= at;
      at = 0;
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(window.size() - have, end - pos - have));
      std::size_t got = 0;
      if (!log.read_at(pos + have, base + have, want, got, nullptr) || got == 0) return true;
      have += got;
      continue;
    }
    if (at == have) return true;
    std::size_t line_end = have, next = have;  // the last line may lack its end
    if (hit) {
      line_end = static_cast<std::size_t>(hit - base);
      next = line_end + line_end_size(std::string_view(base, have), line_end);
    }
    const std::string_view line(base + at, line_end - at);
    at = next;
    std::size_t space[3];
    if (line.size() > max_line_bytes || !three_spaces(line, space) || space[2] + 1 == line.size()) continue;
    const char* p = line.data();
    framer.line(std::string_view(p + space[2] + 1, line.size() - space[2] - 1),
                std::string_view(p + space[0] + 1, space[1] - space[0] - 1));
  }
}

// The same with the log reader, for a part with long lines.
void read_lines(const LogSource& log, std::uint64_t begin, std::uint64_t stop, LineEnds ends,
                std::size_t max_line_bytes, std::vector<Found>& found) {
  LogStreamState state;
  LogReader reader(state);
  reader.max_line_bytes = max_line_bytes;
  reader.read_chunk_bytes = std::size_t{64} << 10;
  reader.open_range(log, begin, stop, ends);
  while (!reader.input_ended()) {
    std::string_view text;
    reader.next_packet_view(text);
    if (!is_own_character_packet(text)) continue;
    found.push_back({std::string(text), reader.server_port()});
  }
}

// A part of the log to frame: from a line start to the next part's.
struct Part {
  std::uint64_t begin = 0, stop = 0;
};

// Parts are read whole for may_hold_own_character where they fit this.
constexpr std::size_t kScanBytes = kProbe + (std::size_t{64} << 10);

// The packets 511 of a part, in order.
std::vector<Found> frame_part(const LogSource& log, const Part& s, LineEnds ends, std::size_t max_line_bytes,
                              std::vector<char>& window, char* scan) {
  std::vector<Found> found;
  if (scan && s.stop - s.begin <= kScanBytes) {
    const auto size = static_cast<std::size_t>(s.stop - s.begin);
    std::size_t got = 0;
    // A part that cannot be read is framed, which finds why.
    if (log.read_at(s.begin, scan, size, got, nullptr) && got == size &&
        !may_hold_own_character(std::string_view(scan, size))) {
      return found;
    }
  }
  Framer framer(found);
  if (!frame_lines(log, s.begin, s.stop, ends, max_line_bytes, window, framer)) {
    found.clear();
    read_lines(log, s.begin, s.stop, ends, max_line_bytes, found);
  }
  return found;
}

// Frames parts on up to `threads` threads, nearest the end first; none is
// taken behind one found to hold a packet 511. Returns the index of the
// nearest that holds one, or the count where none does.
std::size_t frame_parts(const LogSource& log, const std::vector<Part>& parts, LineEnds ends,
                        std::size_t max_line_bytes, unsigned threads, const StretchOptions& options,
                        std::vector<std::vector<Found>>& found) {
  const std::size_t n = parts.size();
  found.assign(n, {});
  std::atomic<std::size_t> next{0}, nearest{n};
  std::atomic<bool> failed{false};
  auto run = [&] {
    try {
      std::vector<char> window(kWindow);
      const std::unique_ptr<char[]> scan(new char[kScanBytes]);
      for (std::size_t i; (i = next++) < n && i < nearest && !options.stopped();) {
        found[i] = frame_part(log, parts[i], ends, max_line_bytes, window, scan.get());
        if (found[i].empty()) continue;
        for (std::size_t seen = nearest; i < seen && !nearest.compare_exchange_weak(seen, i);) {
        }
      }
    } catch (const std::bad_alloc&) {
      failed = true;  // nothing may leave a thread: the parts are framed again below
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads && t < n; ++t) {
    try {
      helpers.emplace_back(run);
    } catch (const std::system_error&) {
      break;
    }
  }
  run();
  for (std::thread& t : helpers) t.join();
  std::vector<char> window;
  for (std::size_t i = 0; i < n; ++i) {
    // Every part before the nearest found was framed; after a failed
    // allocation they are framed here, where one fails the save as before.
    if (failed) {
      window.resize(kWindow);
      found[i] = frame_part(log, parts[i], ends, max_line_bytes, window, nullptr);
    }
    if (!found[i].empty()) return i;
  }
  return n;
}

}  // namespace

OwnCharacter own_character_near_end(const LogSource& log, const StretchOptions& stretches,
                                    std::size_t max_line_bytes) {
  const LineEnds ends = line_ends_of(log);
  if (ends == LineEnds::unknown) return {};
  const unsigned threads = stretches.threads ? stretches.threads : default_thread_count();
  std::vector<Part> batch;
  std::vector<std::vector<Found>> found;
  // The part at the end alone first, as it mostly holds one; then batches
  // that grow, framed on all threads.
  std::size_t batch_size = 1;
  std::uint64_t stop = log.size();
  for (std::uint64_t to = log.size(); to > 0 && !stretches.stopped();) {
    batch.clear();
    while (to > 0 && batch.size() < batch_size) {
      const std::uint64_t from = to > kProbe ? to - kProbe : 0;
      if (const auto start = first_line_start(log, from, to, ends)) {
        batch.push_back({*start, stop});
        stop = *start;
      }
      to = from;
    }
    const std::size_t at = frame_parts(log, batch, ends, max_line_bytes, threads, stretches, found);
    if (at < batch.size()) {
      static const FilterSettings start_values;
      OwnCharacter own;
      FieldCursor cursor;
      for (const Found& f : found[at]) {
        cursor.pa = f.text;
        filter(cursor, start_values, f.port, own);
      }
      return own;
    }
    batch_size = std::min<std::size_t>(batch_size * 4, std::size_t{16} * threads);
  }
  return {};
}

}  // namespace torv
