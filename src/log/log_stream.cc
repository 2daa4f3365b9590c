#include "log/log_stream.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "log/hex.h"
#include "log/line_fields.h"

namespace torv {
namespace {

constexpr std::size_t kReadPastStop = std::size_t{16} << 10;
constexpr std::size_t kMinReadChunk = std::size_t{4} << 10;

Problem line_too_long(std::size_t limit) {
  return make_problem(ProblemKind::line_too_long, "line longer than " + std::to_string(limit) + " bytes; passed over",
                      limit);
}

}  // namespace

std::int16_t LogReader::port_of(std::string_view field2, bool& out_of_range) {
  if (field2.size() > PortMemo::kBytes) return parse_server_port(field2, out_of_range);
  const std::size_t at = PortMemo::slot(field2.data(), field2.size());
  PortMemo::Entry& e = ports_.entries[at];
  ports_.last = at;
  if (!e.holds(field2.data(), field2.size())) {
    e.port = parse_server_port(field2, e.out_of_range);
    std::memcpy(e.text, field2.data(), field2.size());
    e.size = field2.size();
  }
  out_of_range = e.out_of_range;
  return e.port;
}

LogReader::~LogReader() { close_input(); }

void LogReader::reset() {
  close_input();
  s_.line_prefix.clear();
  s_.drop_hex();
  s_.line_number = 0;
  s_.problems = {};
  s_.lines_passed_over = 0;
  sized_ = false;
  beg_ = end_ = 0;
  eof_ = read_error_ = false;
  read_error_text_.clear();
  ends_ = Ends::unknown;
  raw_number_ = consumed_ = 0;
  start_ = read_at_ = 0;
  stop_ = UINT64_MAX;
  has_pending_ = false;
  s_.line_open = s_.open_line_ends_whole = false;
  line_left_ = skip_ = 0;
  line_end_bytes_ = 0;
  opened_ = false;
  refused_at_ = UINT64_MAX;
  handed_over_ = false;
  inside_ = false;
}

void LogReader::open_input(const LogSource& source) {
  reset();
  src_ = &source;
}

bool LogReader::open_input(const std::string& path, std::string* error) {
  reset();
  owned_ = open_log_source(path, error);
  src_ = owned_.get();
  eof_ = !src_;
  return src_ != nullptr;
}

void LogReader::open_range(const LogSource& source, std::uint64_t start, std::uint64_t stop, LineEnds ends) {
  open_input(source);
  start_ = read_at_ = start;
  stop_ = stop;
  ends_ = ends;
}

void LogReader::close_input() {
  src_ = nullptr;
  owned_.reset();
  eof_ = true;
  has_pending_ = false;
  if (buf_.size() > read_chunk_bytes) {  // a long line grew it: give that memory back now
    buf_.release();
    sized_ = false;
  }
}

bool LogReader::fill() {
  if (eof_ || !src_) return false;
  if (beg_ > 0) {
    std::memmove(buf_.data(), buf_.data() + beg_, end_ - beg_);
    end_ -= beg_;
    beg_ = 0;
  }
  if (!sized_) {  // first read: a small file gets a small buffer; a reader opened again reuses its own
    std::uint64_t rest = src_->size() > start_ ? src_->size() - start_ : 0;
    std::uint64_t size = std::min<std::uint64_t>(std::max<std::uint64_t>(rest + 1, kMinReadChunk), read_chunk_bytes);
    buf_.reset(static_cast<std::size_t>(std::max<std::uint64_t>(size, 1)));
    sized_ = true;
  }
  if (end_ == buf_.size()) {
    // A growth never copies more than the line read so far; the buffer is
    // given back at the next open.
    buf_.grow(grown_size(), end_);
  }
  std::size_t want = buf_.size() - end_;
  // A stretch reader reads little past its stop: usually only the rest of a
  // packet lies there. Each further read there is as large as all before it,
  // so a long line across the stop takes few reads.
  if (stop_ != UINT64_MAX) {
    const std::uint64_t to_stop = read_at_ < stop_ ? stop_ - read_at_ : 0;
    const std::uint64_t past = read_at_ > stop_ ? read_at_ - stop_ : 0;
    std::size_t cap = static_cast<std::size_t>(std::max({to_stop, past, std::uint64_t{kReadPastStop}}));
    want = std::min(want, cap);
  }
  std::size_t n = 0;
  if (!src_->read_at(read_at_, buf_.data() + end_, want, n, &read_error_text_)) {
    read_error_ = true;
    n = 0;
  }
  if (n == 0) {
    eof_ = true;
    return false;
  }
  read_at_ += n;
  end_ += n;
  return true;
}

// Most lines: one that ends in CR LF inside the buffer, read as raw_line
// would read it; false where raw_line has to look.
[[gnu::always_inline]] inline bool LogReader::plain_line(std::string_view& line) {
  if (skip_ != 0 || ends_ != Ends::cr || at_stop()) return false;
  const char* from = buf_.data() + beg_;
  const std::size_t left = end_ - beg_;
  // An empty buffer may have no memory at all: memchr wants some.
  if (left == 0) return false;
  const char* cr = static_cast<const char*>(std::memchr(from, '\r', left));
  if (!cr) return false;
  const auto n = static_cast<std::size_t>(cr - from);
  if (n + 1 >= left || cr[1] != '\n' || n > max_line_bytes) return false;
  ++raw_number_;
  consumed_ += n + 2;
  line = std::string_view(from, n);
  beg_ += n + 2;
  return true;
}

bool LogReader::raw_line(std::string_view& line) {
  if (at_stop()) return false;
  while (skip_ > 0) {  // the line end of a long line, or the rest of one passed over
    if (beg_ < end_) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, end_ - beg_));
      beg_ += n;
      skip_ -= n;
    } else {
      read_at_ += skip_;
      skip_ = 0;
    }
  }
  bool skipping = false;
  std::size_t scan = 0;  // bytes after beg_ known to hold no line end
  for (;;) {
    char* base = buf_.data();
    const char* from = base + beg_ + scan;
    const char* to = base + end_;
    const char* hit = nullptr;
    if (from == to) {
      // nothing read yet that is not known to hold no line end
    } else if (ends_ != Ends::unknown) {
      hit = static_cast<const char*>(std::memchr(from, line_end_byte(ends_), static_cast<std::size_t>(to - from)));
    } else {
      for (const char* p = from; p < to; ++p) {
        if (*p == '\r' || *p == '\n') {
          hit = p;
          break;
        }
      }
    }
    if (hit) {
      std::size_t pos = static_cast<std::size_t>(hit - base);
      std::size_t term = 1;
      if (*hit == '\n' && ends_ == Ends::unknown) {
        // No CR lies before this LF; the rest of the file decides.
        if (line_ends_of(*src_, read_at_ - (end_ - pos)) == Ends::cr) {
          ends_ = Ends::cr;
          scan = pos + 1 - beg_;
          continue;
        }
        ends_ = Ends::lf;
      }
      if (*hit == '\r') {
        ends_ = Ends::cr;
        if (pos + 1 == end_ && !eof_) {
          scan = pos - beg_;
          fill();
          continue;
        }
        if (pos + 1 < end_ && base[pos + 1] == '\n') term = 2;
      }
      ++raw_number_;
      consumed_ += pos + term - beg_;
      line = std::string_view(base + beg_, pos - beg_);
      if (pos - beg_ > max_line_bytes) skipping = true;
      beg_ = pos + term;
      if (skipping) {
        s_.pass_over(raw_number_, line_too_long(max_line_bytes));
        skipping = false;
        scan = 0;
        if (at_stop()) return false;
        continue;
      }
      return true;
    }
    if (skipping || end_ - beg_ > max_line_bytes) {
      skipping = true;
      consumed_ += end_ - beg_;
      beg_ = end_;
      scan = 0;
    } else {
      scan = end_ - beg_;
      if (beg_ == 0 && end_ == buf_.size() && ends_ != Ends::unknown) {
        if (hand_over_long_line()) return false;
        if (open_long_line(line)) return true;
      }
    }
    if (!fill()) {
      if (skipping) {
        ++raw_number_;
        s_.pass_over(raw_number_, line_too_long(max_line_bytes));
        return false;
      }
      if (end_ - beg_ > max_line_bytes) {
        ++raw_number_;
        s_.pass_over(raw_number_, line_too_long(max_line_bytes));
        beg_ = end_;
        return false;
      }
      if (end_ > beg_) {
        ++raw_number_;
        consumed_ += end_ - beg_;
        line = std::string_view(buf_.data() + beg_, end_ - beg_);
        beg_ = end_;
        return true;
      }
      return false;
    }
  }
}

bool LogReader::fetch(Line& out) {
  if (line_left_ > 0) return next_piece(out);
  std::string_view line;
  while (plain_line(line) || raw_line(line)) {
    std::size_t space[3];
    if (!three_spaces(line, space)) {
      s_.pass_over(raw_number_, make_problem(ProblemKind::fewer_than_three_spaces,
                                          "fewer than three spaces; line passed over"));
      continue;
    }
    const std::size_t p1 = space[0], p2 = space[1], p3 = space[2];
    if (p3 + 1 == line.size()) {  // carries no packet bytes
      ++s_.lines_passed_over;
      continue;
    }
    bool out_of_range = false;
    const std::string_view field2 = line.substr(p1 + 1, p2 - p1 - 1);
    const PortMemo::Entry& last = ports_.entries[ports_.last];
    if (last.holds(field2.data(), field2.size())) {
      out.port = last.port;
      out_of_range = last.out_of_range;
    } else {
      out.port = port_of(field2, out_of_range);
    }
    if (out_of_range) {
      s_.record(raw_number_,
                make_problem(ProblemKind::port_out_of_range, "server port outside -32768..32767; read as 0"));
    }
    take_line(out, line, p3 + 1);
    return true;
  }
  return false;
}

// Always inline: it runs for every line, from read_log_line alone.
[[gnu::always_inline]] inline void LogReader::apply(const Line& line) {
  if (!line.piece) {
    if (keeps_line_prefix) s_.set_line_prefix(line.prefix);
    s_.server_port = line.port;
    s_.line_number = line.number;
    s_.open_line_ends_whole = line.ends_whole;
    s_.open_line_hex_bytes = line.hex_bytes;
  }
  s_.line_open = line.continues;
  if (s_.hex.empty()) {
    s_.carry.clear();
    s_.hex = line.hex;  // the common case: no copy until a packet crosses a line end
  } else if (line.piece && !std::less<const char*>()(s_.hex.data(), buf_.data()) &&
             s_.hex.data() + s_.hex.size() == line.hex.data()) {
    // A piece read in behind it (keep_live_text_before_piece).
    s_.hex = std::string_view(s_.hex.data(), s_.hex.size() + line.hex.size());
  } else {
    s_.carry.append(line.hex);
    s_.hex = s_.carry;
  }
}

void LogReader::apply_pending() {
  has_pending_ = false;
  apply(pending_);
}

bool LogReader::read_log_line() {
  // What is left of the live text must outlive the buffer refill that
  // fetching may do.
  if (!s_.hex.empty() && !keep_live_text_before_piece()) {
    const char* c = s_.carry.data();
    std::less<const char*> before;
    if (!before(s_.hex.data(), c) && !before(c + s_.carry.size(), s_.hex.data())) {
      s_.carry.erase(0, static_cast<std::size_t>(s_.hex.data() - c));
    } else {
      s_.carry.assign(s_.hex);
    }
    s_.hex = s_.carry;
  }
  if (!has_pending_ && !fetch(pending_)) return false;
  has_pending_ = false;
  apply(pending_);
  return true;
}

bool LogReader::next_packet(std::string& pa) {
  std::string_view text;
  const bool cut = next_packet_view(text);
  pa.assign(text);
  return cut;
}

bool LogReader::next_packet_view_slow(std::string_view& pa) {
  pa = {};
  if (s_.hex_empty()) {
    if (has_pending_) {  // mostly: input_ended fetched the next line, and no live text is left to keep
      has_pending_ = false;
      apply(pending_);
    } else if (!read_log_line()) {
      return false;
    }
    if (take_whole_packet(pa)) return true;  // a line's first packet, mostly
  }
  while (s_.hex.size() < 4) {
    if (!read_log_line()) break;
  }
  std::size_t need = 8;  // the empty packet, when the length cannot be read whole
  bool whole = s_.hex.size() >= 4;
  if (whole) {
    std::int16_t length = hex_to_integer(s_.hex);
    if (length < 0) {
      std::string digits(s_.hex.substr(0, 4));
      s_.record(s_.line_number, make_problem(ProblemKind::length_top_bit,
                                             "packet length " + digits +
                                                 " has the top bit set; rest of the line's packets dropped",
                                             0, digits));
      s_.drop_hex();
      close_long_line();
      return false;
    }
    need = 4 + 2 * static_cast<std::size_t>(length);
    while (s_.hex.size() < need) {
      if (!read_log_line()) {
        whole = false;
        break;
      }
    }
  }
  if (!whole) {
    s_.record(s_.line_number, make_problem(ProblemKind::ends_inside_packet,
                                          "log ends inside a packet; its unfinished rest is dropped"));
    s_.drop_hex();
    close_long_line();
    pa = "0000";
    return true;
  }
  pa = s_.hex.substr(4, need - 4);
  s_.hex.remove_prefix(need);
  return true;
}

}  // namespace torv
