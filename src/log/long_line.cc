// Lines longer than the read buffer: handed out in pieces, or the buffer
// grown to hold them.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "log/hex.h"
#include "log/log_stream.h"
#include "log/packet_framing.h"

namespace torv {
namespace {

constexpr std::size_t kScanChunk = std::size_t{1} << 20;
// A buffer this large grows to the length of the line it must hold, found
// ahead, instead of doubling.
constexpr std::size_t kGrowToFit = std::size_t{4} << 20;
// Room behind a line for its line end and the start of the next line.
constexpr std::size_t kRoomBehind = std::size_t{4} << 10;

}  // namespace

void LogReader::Buffer::grow(std::size_t n, std::size_t keep) {
  std::unique_ptr<char[]> q(new char[n]);
  if (keep > 0) std::memcpy(q.get(), p_.get(), keep);
  p_ = std::move(q);
  n_ = n;
}

// Doubling a buffer holds the old and the new one at once, three times what
// the line needs at the last step. Where the line is long, the source is
// searched ahead for its end, and the buffer grows once to hold it.
std::size_t LogReader::grown_size() const {
  const std::size_t doubled = buf_.size() * 2;
  const std::size_t held = end_ - beg_;
  if (buf_.size() < kGrowToFit || held > max_line_bytes) return doubled;
  const std::uint64_t look = max_line_bytes - held + 2;  // beyond that the line is passed over anyway
  std::vector<char> chunk(kScanChunk);
  for (std::uint64_t at = read_at_; at - read_at_ < look;) {
    std::size_t n = 0;
    if (!src_->read_at(at, chunk.data(), chunk.size(), n, nullptr) || n == 0) {
      return static_cast<std::size_t>(end_ + (at - read_at_) + kRoomBehind);  // the end of the log
    }
    const char* c = chunk.data();
    const char* hit = ends_ == Ends::unknown ? std::find_if(c, c + n, [](char b) { return b == '\r' || b == '\n'; })
                                             : static_cast<const char*>(std::memchr(c, line_end_byte(ends_), n));
    if (hit && hit != c + n) {
      // Room for the line, its line end and the start of the next line.
      return static_cast<std::size_t>(end_ + (at - read_at_) + static_cast<std::uint64_t>(hit - c) + kRoomBehind);
    }
    at += n;
  }
  return doubled;
}

// The buffer is full with the start of a line that no open packet runs into:
// when its end lies more than kHandOverBytes ahead, the stretch ends at its
// start.
bool LogReader::hand_over_long_line() {
  if (!hand_over_long_lines || !s_.hex.empty() || s_.line_open || skip_ > 0) return false;
  const std::size_t held = end_ - beg_;
  // Read over, not kept: no need to clear it first.
  const std::size_t size = held < kHandOverBytes ? std::min(kScanChunk, kHandOverBytes - held) : 0;
  const auto chunk = std::make_unique_for_overwrite<char[]>(size);
  for (std::uint64_t at = read_at_; at - read_at_ + held < kHandOverBytes;) {
    std::size_t n = 0;
    if (!src_->read_at(at, chunk.get(), size, n, nullptr) || n == 0) return false;
    if (std::memchr(chunk.get(), line_end_byte(ends_), n)) return false;
    at += n;
  }
  stop_ = position();
  handed_over_ = true;
  return true;
}

// The buffer is full with the start of a line: its end is found ahead, and
// the buffer's bytes go out as the line's first piece. Declines (and the line
// is read whole, or passed over) where the line is over the limit or its
// three fields do not lie in the first piece.
bool LogReader::open_long_line(std::string_view& line) {
  const std::size_t held = end_ - beg_;
  const std::uint64_t start = read_at_ - held;
  if (held == 0 || start == refused_at_ || held > max_line_bytes) return false;
  refused_at_ = start;
  const char* text = buf_.data() + beg_;
  std::size_t hex_at = 0;
  for (int spaces = 0; spaces < 3; ++spaces) {
    const void* blank = std::memchr(text + hex_at, ' ', held - hex_at);
    if (!blank) return false;
    hex_at = static_cast<std::size_t>(static_cast<const char*>(blank) - text) + 1;
  }
  if (hex_at >= held) return false;
  // Whether its packets end within it decides the prefix its output goes
  // out under; the walk begins with a packet left open by the lines before.
  // Only a writer asks that: a reading that writes no log (keeps no prefix)
  // looks for the line end alone.
  const bool walks = keeps_line_prefix;
  FramingWalk walk;
  if (walks) {
    walk.feed(s_.hex);
    walk.feed(std::string_view(text + hex_at, held - hex_at));
  }
  const std::uint64_t room = max_line_bytes - held;
  std::vector<char> chunk(kScanChunk);
  std::uint64_t rest = 0;  // bytes of the line behind the buffer
  std::size_t end_bytes = 0;
  for (std::uint64_t at = read_at_;;) {
    std::size_t n = 0;
    if (!src_->read_at(at, chunk.data(), chunk.size(), n, nullptr)) return false;
    if (n == 0) {  // the log ends inside the line
      rest = at - read_at_;
      break;
    }
    const char* c = chunk.data();
    const char* hit = static_cast<const char*>(std::memchr(c, line_end_byte(ends_), n));
    const std::size_t in = hit ? static_cast<std::size_t>(hit - c) : n;
    if (at - read_at_ + in > room) return false;
    if (walks) walk.feed(std::string_view(c, in));
    if (hit) {
      rest = at - read_at_ + in;
      end_bytes = 1;
      if (*hit == '\r') {
        char next = 0;
        std::size_t got = 0;
        if (in + 1 < n) next = c[in + 1];
        else if (!src_->read_at(at + n, &next, 1, got, nullptr) || got == 0) next = 0;
        if (next == '\n') end_bytes = 2;
      }
      break;
    }
    at += n;
  }
  line = std::string_view(text, held);
  ++raw_number_;
  consumed_ += held;
  beg_ = end_;
  line_left_ = rest;
  line_end_bytes_ = end_bytes;
  long_line_whole_ = walks && walk.at_end_of_packet();
  long_line_hex_ = held - hex_at + rest;
  opened_ = rest > 0;
  if (rest == 0) {
    consumed_ += end_bytes;
    skip_ += end_bytes;
  }
  return true;
}

// The live text ends where the long line's next piece begins: instead of a
// copy of the text and of every piece behind it, the text is moved to the
// buffer's front and the piece read in behind it. False where that does not
// hold, or the text takes too much of the buffer; the caller then copies.
bool LogReader::keep_live_text_before_piece() {
  const std::size_t t = s_.hex.size();
  char* base = buf_.data();
  std::less<const char*> before;
  if (line_left_ == 0 || has_pending_ || beg_ != end_ || t > buf_.size() / 2 || before(s_.hex.data(), base) ||
      s_.hex.data() + t != base + end_) {
    return false;
  }
  std::memmove(base, s_.hex.data(), t);
  beg_ = 0;
  end_ = t;
  const bool read = fill();  // behind the text: beg_ is 0, so nothing moves
  s_.hex = std::string_view(buf_.data(), t);
  beg_ = t;
  if (!read) {
    s_.carry.assign(s_.hex);  // as without this: the piece's read fails again, at once
    s_.hex = s_.carry;
    end_ = t;
  }
  return true;
}

bool LogReader::next_piece(Line& out) {
  if (beg_ == end_ && !fill()) {
    // The log failed or shrank inside the line: what came is all of it.
    line_left_ = 0;
    s_.line_open = false;
    return false;
  }
  const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(line_left_, end_ - beg_));
  out.prefix = {};
  out.hex = std::string_view(buf_.data() + beg_, k);
  out.piece = true;
  beg_ += k;
  consumed_ += k;
  line_left_ -= k;
  out.continues = line_left_ > 0;
  if (!out.continues) {
    consumed_ += line_end_bytes_;
    skip_ += line_end_bytes_;
  }
  return true;
}

void LogReader::open_inside_line(const LogSource& source, std::uint64_t from, std::uint64_t left,
                                 std::size_t end_bytes, std::uint64_t stop, LineEnds ends, std::int16_t port,
                                 bool port_problem) {
  open_range(source, from, stop, ends);
  inside_ = true;
  raw_number_ = 1;
  s_.line_number = 1;
  s_.server_port = port;
  if (port_problem) {
    s_.record(1, make_problem(ProblemKind::port_out_of_range, "server port outside -32768..32767; read as 0"));
  }
  line_left_ = left;
  line_end_bytes_ = end_bytes;
  s_.line_open = left > 0;
  if (left == 0) {
    consumed_ += end_bytes;
    skip_ += end_bytes;
  }
}

bool LineCutter::open(const LogSource& source, std::uint64_t at, LineEnds ends, std::size_t max_line_bytes,
                      std::uint64_t every) {
  constexpr std::size_t kFieldsWithin = std::size_t{64} << 10;
  *this = LineCutter{};
  src_ = &source;
  at_ = at;
  ends_ = ends;
  end_byte_ = line_end_byte(ends);
  max_line_ = max_line_bytes;
  every_ = every;
  chunk_.resize(kScanChunk);
  std::size_t n = 0;
  if (!source.read_at(at, chunk_.data(), kFieldsWithin, n, nullptr)) return false;
  std::size_t space[3];
  std::size_t found = 0;
  for (std::size_t i = 0; i < n && found < 3; ++i) {
    if (chunk_[i] == end_byte_) return false;
    if (chunk_[i] == ' ') space[found++] = i;
  }
  if (found < 3) return false;
  port = parse_server_port(std::string_view(chunk_.data() + space[0] + 1, space[1] - space[0] - 1),
                           port_out_of_range);
  hex_at = base_ = packet_ = cut_ = at + space[2] + 1;
  return true;
}

// Each read begins at the next packet where it lies in the last one, so that
// no length straddles two reads; a packet is cut at only where its length
// lies before the line end.
bool LineCutter::step() {
  std::size_t n = 0;
  if (!src_->read_at(base_, chunk_.data(), chunk_.size(), n, nullptr) || n == 0) return false;
  const char* c = chunk_.data();
  const void* hit = std::memchr(c, end_byte_, n);
  const std::size_t line_in = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - c) : n;
  if (base_ + line_in - at_ > max_line_) return false;
  while (hopping_ && packet_ - base_ + 4 <= line_in) {
    if (packet_ - cut_ >= every_) {
      cut_ = packet_;
      cuts.push_back(cut_);
    }
    const std::int16_t length = hex_to_integer(std::string_view(c + (packet_ - base_), 4));
    if (length < 0) hopping_ = false;  // the rest of the line is dropped there
    else packet_ += 4 + 2 * static_cast<std::uint64_t>(length);
  }
  if (!hit) {
    const std::uint64_t next = hopping_ && packet_ < base_ + n ? packet_ : base_ + n;
    base_ = next > base_ ? next : base_ + n;
    return true;
  }
  end = base_ + line_in;
  ends_whole = !hopping_ || packet_ == end;  // the rest dropped, or the last packet ends with it
  char after = 0;
  end_bytes = ends_ == LineEnds::cr && src_->read_at(end + 1, &after, 1, n, nullptr) && n == 1 && after == '\n' ? 2 : 1;
  done_ = true;
  return true;
}

void LogReader::close_long_line() {
  if (!s_.line_open) return;
  consumed_ += line_left_ + line_end_bytes_;
  skip_ += line_left_ + line_end_bytes_;
  line_left_ = 0;
  s_.line_open = false;
}

}  // namespace torv
