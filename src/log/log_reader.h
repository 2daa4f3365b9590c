// Reading a log: lines, their fields and the packets of their hex text
// (the format: log_stream.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log/hex.h"
#include "log/id_set.h"
#include "log/line_ends.h"
#include "log/line_fields.h"
#include "log/log_source.h"
#include "log/problem_log.h"
#include "log/stream_state.h"

namespace torv {

// Server port from field 2: the text after its first colon read as an
// optional sign, digits and an optional fraction, rounded half to even, as
// the format's own tools read it: logs name the port the way they always did.
// Sets out_of_range when the number does not fit a signed 16-bit value.
std::int16_t parse_server_port(std::string_view field2, bool& out_of_range);

class LogReader {
 public:
  static constexpr std::size_t kDefaultMaxLineBytes = std::size_t{64} << 20;

  explicit LogReader(LogStreamState& state) : s_(state) {}
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  // Reads the whole source, which must outlive the reading.
  void open_input(const LogSource& source);
  // Opens the log at path and reads it whole; false with a reason when it
  // cannot be opened.
  bool open_input(const std::string& path, std::string* error = nullptr);
  // Reads the stretch of the source that begins at the line start `start` as
  // if it were a file of its own, with line ends already known. It ends at
  // the first line start at or after `stop` where no packet is left open, so
  // a packet across `stop` is completed from the lines behind it.
  void open_range(const LogSource& source, std::uint64_t start, std::uint64_t stop, LineEnds ends);
  // Opens the reader inside a long line (see LineCutter), at `from`, a packet
  // start behind which `left` bytes of the line's hex and `end_bytes` of line
  // end follow; it then reads on like open_range to `stop`. The line counts
  // as the first line read and carries server port `port` (with the problem
  // of a port out of range, where `port_problem` asks for it).
  void open_inside_line(const LogSource& source, std::uint64_t from, std::uint64_t left, std::size_t end_bytes,
                        std::uint64_t stop, LineEnds ends, std::int16_t port, bool port_problem);
  // True when the hex buffer is empty and no further line carries hex text.
  bool input_ended() { return s_.hex_empty() && no_more_input(); }
  // The next packet text into pa. False when no packet could be cut (a
  // length with the top bit set); pa is then empty.
  bool next_packet(std::string& pa);
  // The same as a view into the reader's buffers, valid until the next read:
  // a packet the caller only looks at, or writes out unchanged, is not copied.
  bool next_packet_view(std::string_view& pa) { return take_whole_packet(pa) || next_packet_view_slow(pa); }
  void close_input();
  // At a line end (the hex buffer empty): when the next line's hex text is
  // whole packets in the writer's form (upper-case length prefixes, bodies of
  // at least the id) all with ids in `ids`, takes the line as a whole into
  // state.line_hex and returns its number of packets; else 0, and nothing was
  // taken. Lines behind it in the buffer that would be taken too may be
  // taken with it (see LogStreamState::line_raw): the state is then that of
  // the last.
  // With `front`, a line not taken whole that begins with such packets is
  // read as next_packet_view reads it, and those are taken from it as
  // pass_packets takes them, into state.line_hex (state.line_front).
  std::size_t pass_line(const IdSet& ids, bool front = false);
  // Inside a line: the packets at the front of the live text that pass_line
  // would take, as far as they go, taken into `bytes` (length prefixes
  // and all, a view valid until the next read); returns their number.
  std::size_t pass_packets(const IdSet& ids, std::string_view& bytes);

  std::int16_t server_port() const { return s_.server_port; }
  // Reads the next line that carries hex text and appends it to the live
  // text; false at the end.
  bool read_log_line();

  bool read_failed() const { return read_error_; }
  const std::string& read_error_text() const { return read_error_text_; }
  std::uint64_t bytes_consumed() const { return consumed_; }
  // File offset of the next line to read.
  std::uint64_t position() const { return start_ + consumed_; }
  // Lines read so far, passed-over ones included.
  std::uint64_t lines_read() const { return raw_number_; }
  // True when a stretch reader ended at its stop rather than at the file's end.
  bool ended_at_stop() const { return at_stop(); }
  std::uint64_t file_size() const { return src_ ? src_->size() : 0; }

  std::size_t max_line_bytes = kDefaultMaxLineBytes;
  // Size of the read buffer (it grows for longer lines), set before opening.
  std::size_t read_chunk_bytes = std::size_t{1} << 20;
  // A stretch reader ends before a line of more than kHandOverBytes that
  // begins where no packet is open, so that another reader can take it in
  // pieces instead of this one holding what it makes of it.
  static constexpr std::size_t kHandOverBytes = std::size_t{1} << 20;
  bool hand_over_long_lines = false;
  // Whether state.line_prefix follows the lines read, and a long line is
  // looked through for whether its packets end in it: a reading that writes
  // no log needs neither.
  bool keeps_line_prefix = true;
  bool stopped_before_long_line() const { return handed_over_; }

 private:
  bool no_more_input() {
    if (!has_pending_) has_pending_ = fetch(pending_);
    return !has_pending_;
  }
  void pass_lines_behind(const IdSet& ids, std::size_t& packets);
  // The line fetched ahead made the live text.
  void apply_pending();
  // Inline, the common case: a whole packet with a readable length left in
  // the live text.
  bool take_whole_packet(std::string_view& pa) {
    const std::string_view hex = s_.hex;
    if (hex.size() < 4) return false;
    const int a = hex_digit(hex[0]), b = hex_digit(hex[1]), c = hex_digit(hex[2]), d = hex_digit(hex[3]);
    if ((a | b | c | d) < 0 || a >= 8) return false;
    const std::size_t need = 4 + 2 * static_cast<std::size_t>((a << 12) | (b << 8) | (c << 4) | d);
    if (hex.size() < need) return false;
    pa = hex.substr(4, need - 4);
    s_.hex.remove_prefix(need);
    return true;
  }
  bool next_packet_view_slow(std::string_view& pa);
  using Ends = LineEnds;
  // Views into buf_, valid until the buffer is next filled.
  struct Line {
    std::string_view prefix;
    std::string_view hex;
    std::int16_t port = 0;
    std::uint64_t number = 0;
    bool piece = false;      // a further piece of a long line: hex only
    bool continues = false;  // more pieces of the line follow
    bool ends_whole = false; // of a long line's first piece: see LogStreamState
    std::uint64_t hex_bytes = 0;  // of a long line's first piece: the whole line's hex
  };

  bool raw_line(std::string_view& line);
  // A line longer than the buffer is handed out in pieces of the buffer's
  // size, so that it is never held whole (long_line.cc).
  bool open_long_line(std::string_view& line);
  // Ends the stretch here when hand_over_long_lines asks for it.
  bool hand_over_long_line();
  bool next_piece(Line& piece);
  bool keep_live_text_before_piece();
  // Passes over the rest of the open long line.
  void close_long_line();
  std::size_t grown_size() const;
  bool at_stop() const { return s_.hex_empty() && position() >= stop_; }
  void reset();
  bool fill();
  bool fetch(Line& line);
  bool plain_line(std::string_view& line);
  // The rest of what fetch hands out for the line just read, its hex text at hex_at.
  [[gnu::always_inline]] void take_line(Line& out, std::string_view line, std::size_t hex_at) {
    out.prefix = line.substr(0, hex_at);
    out.hex = line.substr(hex_at);
    out.number = raw_number_;
    out.piece = false;
    out.continues = opened_;
    out.ends_whole = long_line_whole_;
    out.hex_bytes = long_line_hex_;
    opened_ = false;
  }
  void apply(const Line& line);

  // Bytes read from the source; grown without first zeroing what is read
  // into it anyway.
  class Buffer {
   public:
    char* data() { return p_.get(); }
    std::size_t size() const { return n_; }
    void reset(std::size_t n) {
      p_.reset(new char[n]);
      n_ = n;
    }
    // Keeps the first `keep` bytes.
    void grow(std::size_t n, std::size_t keep);
    void release() {
      p_.reset();
      n_ = 0;
    }

   private:
    std::unique_ptr<char[]> p_;
    std::size_t n_ = 0;
  };

  LogStreamState& s_;
  const LogSource* src_ = nullptr;
  std::unique_ptr<LogSource> owned_;  // opened by name
  std::uint64_t read_at_ = 0;         // source offset of buf_[end_]
  Buffer buf_;
  bool sized_ = false;  // buf_ has its size for this file
  std::size_t beg_ = 0, end_ = 0;
  bool eof_ = false;
  bool read_error_ = false;
  std::string read_error_text_;
  Ends ends_ = Ends::unknown;
  std::uint64_t raw_number_ = 0;
  std::uint64_t consumed_ = 0;
  std::uint64_t start_ = 0;
  std::uint64_t stop_ = UINT64_MAX;
  bool has_pending_ = false;
  Line pending_;
  // The open long line: its bytes from buf_[beg_] not handed out yet, the
  // size of its line end, and whether its packets end within it.
  std::uint64_t line_left_ = 0;
  std::size_t line_end_bytes_ = 0;
  bool long_line_whole_ = false;
  std::uint64_t long_line_hex_ = 0;
  bool opened_ = false;  // raw_line just opened one
  std::uint64_t refused_at_ = UINT64_MAX;  // start of a line found too long for it
  bool handed_over_ = false;
  bool inside_ = false;  // opened inside a long line
  // Bytes from buf_[beg_] on, counted as consumed already, to pass over.
  std::uint64_t skip_ = 0;
  // Field 2 names a few ports line after line, and now and then one of many
  // others: those read are kept with the port they read as, each in the
  // entry its bytes pick, so that finding one takes a single compare.
  struct PortMemo {
    static constexpr std::size_t kEntries = 64;
    static constexpr std::size_t kBytes = 32;
    struct Entry {
      char text[kBytes];
      std::size_t size = SIZE_MAX;
      std::int16_t port = 0;
      bool out_of_range = false;
      // Whether it was made from field 2 of these n bytes.
      [[gnu::always_inline]] bool holds(const char* field2, std::size_t n) const {
        return size == n && same_bytes(text, field2, n);
      }
    };
    // The entry for field 2 of n bytes, n at most kBytes: its last eight
    // bytes, where ports differ, and its size.
    static std::size_t slot(const char* field2, std::size_t n) {
      std::uint64_t v = n;
      if (n >= 8) {
        std::memcpy(&v, field2 + n - 8, 8);
      } else {
        for (std::size_t k = 0; k < n; ++k) v = (v << 8) | static_cast<unsigned char>(field2[k]);
      }
      return static_cast<std::size_t>(((v ^ n) * 0x9E3779B97F4A7C15u) >> 58);
    }
    static_assert(kEntries == 64, "slot() picks one of 64");
    Entry entries[kEntries];
    std::size_t last = 0;  // the entry that matched last: tried first
  };
  // Where field 2 is not the one that matched last.
  std::int16_t port_of(std::string_view field2, bool& out_of_range);
  PortMemo ports_;
};

// A long line cut at packet starts, read after read, so that its parts can
// be read apart (LogReader::open_inside_line) while the rest is still cut:
// cut as a reader cuts its packets when the line begins where no packet is
// open.
class LineCutter {
 public:
  // False where the line at `at` is not one to cut: its three fields do not
  // lie in its first 64 KB.
  bool open(const LogSource& source, std::uint64_t at, LineEnds ends, std::size_t max_line_bytes,
            std::uint64_t every);
  // Cuts on through one more read; false where the line turned out not to
  // be one to cut (longer than max_line_bytes, or the log ends inside it).
  bool step();
  bool done() const { return done_; }

  std::uint64_t hex_at = 0;  // file offset of its hex text
  std::int16_t port = 0;
  bool port_out_of_range = false;
  std::vector<std::uint64_t> cuts;  // packet starts, in order, inside the line
  std::uint64_t end = 0;            // offset of its line end, once done
  std::size_t end_bytes = 0;
  // Once done: no packet of the line runs on into the next line.
  bool ends_whole = false;

 private:
  const LogSource* src_ = nullptr;
  std::uint64_t at_ = 0, every_ = 0, base_ = 0, packet_ = 0, cut_ = 0;
  std::size_t max_line_ = 0;
  char end_byte_ = '\r';
  LineEnds ends_ = LineEnds::cr;
  bool hopping_ = true, done_ = false;
  std::vector<char> chunk_;
};

}  // namespace torv
