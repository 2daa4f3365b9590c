// Lines that a save copies as they came in: taken whole by the reader,
// one or a run of them, where the writer would write them again unchanged.
#include <cstring>
#include <functional>

#include "log/hex.h"
#include "log/line_fields.h"
#include "log/log_stream.h"

namespace torv {
namespace {

// The packets of a line's hex text where it is whole packets in the writer's
// form (upper-case length prefixes, bodies of at least the id) all with ids
// in `ids`; else 0. kFront: those at its front as far as they go, *end
// where they end.
// Inline: called for every line, its constants stay in registers from line to line.
template <bool kFront = false>
[[gnu::always_inline]] inline std::size_t whole_packets(std::string_view hex, const IdSet& ids,
                                                        std::size_t* end = nullptr) {
  const char* p = hex.data();
  const std::size_t n = hex.size();
  std::size_t at = 0, packets = 0;
  const auto stop = [&] {
    if constexpr (kFront) {
      *end = at;
      return packets;
    } else {
      return std::size_t{0};
    }
  };
  while (at < n) {
    if (n - at < 8) return stop();
    std::uint16_t length16, id;
    if (upper_hex_8(p + at, length16, id)) {  // the common case
      // 2 to 7FFF, in one compare
      if (static_cast<std::uint16_t>(length16 - 2) >= 0x7FFE || n - at - 4 < 2 * std::size_t{length16}) return stop();
      if (!ids.has(static_cast<std::int16_t>(id))) return stop();
      at += 4 + 2 * std::size_t{length16};
      ++packets;
      continue;
    }
    // An upper-case length the writer would write again, top bit clear.
    const int a = hex_digit(p[at]), b = hex_digit(p[at + 1]), c = hex_digit(p[at + 2]), d = hex_digit(p[at + 3]);
    if ((a | b | c | d) < 0 || a > 7 || p[at + 1] > 'F' || p[at + 2] > 'F' || p[at + 3] > 'F') return stop();
    const std::size_t length = static_cast<std::size_t>((a << 12) | (b << 8) | (c << 4) | d);
    if (length < 2 || n - at - 4 < 2 * length) return stop();
    if (!ids.has(hex_to_integer(hex.substr(at + 4, 4)))) return stop();
    at += 4 + 2 * length;
    ++packets;
  }
  if constexpr (kFront) *end = at;
  return packets;
}

}  // namespace

std::size_t LogReader::pass_line(const IdSet& ids, bool front) {
  if (!s_.hex_empty()) return 0;
  if (!has_pending_) has_pending_ = fetch(pending_);
  if (!has_pending_ || pending_.continues) return 0;
  std::size_t end = 0;
  std::size_t packets = whole_packets<true>(pending_.hex, ids, &end);
  if (packets == 0) return 0;
  if (end != pending_.hex.size()) {
    if (!front) return 0;
    apply_pending();
    s_.line_hex = s_.hex.substr(0, end);
    s_.line_front = true;
    s_.hex.remove_prefix(end);
    return packets;
  }
  has_pending_ = false;
  s_.line_front = false;
  if (keeps_line_prefix) s_.set_line_prefix(pending_.prefix);
  s_.server_port = pending_.port;
  s_.line_number = pending_.number;
  s_.carry.clear();
  s_.line_hex = pending_.hex;
  s_.line_raw = false;
  pass_lines_behind(ids, packets);
  return packets;
}

std::size_t LogReader::pass_packets(const IdSet& ids, std::string_view& bytes) {
  std::size_t end = 0;
  const std::size_t packets = whole_packets<true>(s_.hex, ids, &end);
  bytes = s_.hex.substr(0, end);
  s_.hex.remove_prefix(end);
  return packets;
}

void LogReader::pass_lines_behind(const IdSet& ids, std::size_t& packets) {
  // Lines that end in CR LF go out as they came in: the lines behind this
  // one that the buffer holds and that would be taken too are taken with it,
  // as one piece of bytes.
  if (ends_ != Ends::cr || inside_ || skip_ != 0 || line_left_ != 0) return;
  const char* base = buf_.data();
  const char* first = pending_.prefix.data();
  const char* hex_end = pending_.hex.data() + pending_.hex.size();
  // The line came from the buffer, not from a long line's pieces.
  if (std::less<const char*>()(first, base) || hex_end + 2 != base + beg_ || hex_end[0] != '\r' ||
      hex_end[1] != '\n') {
    return;
  }
  const PortMemo::Entry& port = ports_.entries[ports_.last];
  if (port.out_of_range) return;
  std::size_t at = beg_;
  std::uint64_t lines = 0;
  std::string_view prefix;
  // The line the run ends before, where it is an ordinary line: read here
  // already, it becomes the next line fetched.
  std::string_view next;
  std::size_t next_hex = 0;
  const std::uint64_t beg_offset = start_ + consumed_;  // of buf_[beg_]
  while (at < end_ && beg_offset + (at - beg_) < stop_) {
    const char* from = base + at;
    const char* cr = static_cast<const char*>(std::memchr(from, '\r', end_ - at));
    if (!cr || cr + 1 == base + end_ || cr[1] != '\n') break;
    const std::string_view line(from, static_cast<std::size_t>(cr - from));
    std::size_t space[3];
    if (line.size() > max_line_bytes || !three_spaces(line, space) || space[2] + 1 == line.size()) break;
    const std::size_t field2 = space[1] - space[0] - 1;
    if (!port.holds(from + space[0] + 1, field2)) break;
    const std::size_t n = whole_packets(line.substr(space[2] + 1), ids);
    if (n == 0) {
      next = line;
      next_hex = space[2] + 1;
      break;
    }
    packets += n;
    ++lines;
    prefix = line.substr(0, space[2] + 1);
    at = static_cast<std::size_t>(cr - base) + 2;
  }
  if (lines > 0) {
    raw_number_ += lines;
    consumed_ += at - beg_;
    beg_ = at;
    s_.line_number = raw_number_;
    if (keeps_line_prefix) s_.line_prefix.assign(prefix);
    s_.server_port = port.port;
  }
  s_.line_hex = std::string_view(first, static_cast<std::size_t>(base + at - first));
  s_.line_raw = true;
  if (next.data() == nullptr) return;
  // As raw_line and fetch would have read it.
  ++raw_number_;
  consumed_ += next.size() + 2;
  beg_ = at + next.size() + 2;
  pending_.port = port.port;
  take_line(pending_, next, next_hex);
  has_pending_ = true;
}

}  // namespace torv
