#include "log/log_stream.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "log/hex.h"
#include "log/packet_framing.h"

namespace torv {
namespace {

constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
// Pieces of a streamed line: below kWriteChunk, so that an output in memory
// grows by doubling rather than by each piece.
constexpr std::size_t kStreamPiece = std::size_t{512} << 10;

// Copies bytes to p; returns the end of the copy. Most pieces of a packet
// are short: those in two loads and two stores that may overlap, without a
// call (an empty view may have no data to copy from).
inline char* copy_to(char* p, std::string_view bytes) {
  const std::size_t n = bytes.size();
  const char* s = bytes.data();
  // Tested as a tree, not a chain: few tests for a piece of any size. The
  // pieces never overlap what they are copied to.
  if (n >= 16) {
    if (n <= 32) {
      std::memcpy(p, s, 16);
      std::memcpy(p + n - 16, s + n - 16, 16);
    } else if (n <= 64) {
      std::memcpy(p, s, 16);
      std::memcpy(p + 16, s + 16, 16);
      std::memcpy(p + n - 32, s + n - 32, 16);
      std::memcpy(p + n - 16, s + n - 16, 16);
    } else {
      std::memcpy(p, s, n);
    }
  } else if (n >= 4) {
    if (n >= 8) {
      std::memcpy(p, s, 8);
      std::memcpy(p + n - 8, s + n - 8, 8);
    } else {
      std::memcpy(p, s, 4);
      std::memcpy(p + n - 4, s + n - 4, 4);
    }
  } else if (n > 0) {
    p[0] = s[0];
    p[n / 2] = s[n / 2];
    p[n - 1] = s[n - 1];
  }
  return p + n;
}

std::string id_text(std::string_view packet) {
  return std::to_string(hex_to_integer(packet.substr(0, 4)));
}

}  // namespace

namespace {

class FileOutputFile final : public OutputFile {
 public:
  FileOutputFile(File f, std::string path, bool sets_space_aside)
      : f_(std::move(f)), path_(std::move(path)), sets_space_aside_(sets_space_aside) {}
  bool write(const char* data, std::size_t size) override {
    if (failed_) return false;
    failed_ = !f_.write(data, size, &error_);
    return !failed_;
  }
  bool close() override {
    if (!f_.close(failed_ ? nullptr : &error_)) failed_ = true;
    return !failed_;
  }
  std::string error() const override { return error_; }
  void will_replace_a_file() override { f_.start_writeback_behind(); }
  void reserve(std::uint64_t bytes) override {
    if (sets_space_aside_) f_.reserve(bytes);
  }
  bool set_mode(unsigned mode) override {
    if (f_.is_open()) return f_.set_mode(mode, &error_);
    std::error_code ec;  // closed already by the writer
    // The name is UTF-8, which a path made from a narrow string is not on every system.
    std::filesystem::permissions(std::filesystem::path(std::u8string(path_.begin(), path_.end())),
                                 static_cast<std::filesystem::perms>(mode), ec);
    if (ec) error_ = ec.message();
    return !ec;
  }

 private:
  File f_;
  std::string path_;
  bool sets_space_aside_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace

namespace {

std::unique_ptr<OutputFile> create_file(const std::string& path, std::string* error, bool sets_space_aside) {
  File f = File::create_new(path, error);
  if (!f.is_open()) return nullptr;
  return std::make_unique<FileOutputFile>(std::move(f), path, sets_space_aside);
}

}  // namespace

std::unique_ptr<OutputFile> create_output_file(const std::string& path, std::string* error) {
  return create_file(path, error, true);
}

std::unique_ptr<OutputFile> create_output_file_beside_others(const std::string& path, std::string* error) {
  return create_file(path, error, false);
}

void LogWriter::open_output(OutputFile* file) {
  out_ = file;
  line_.clear();
  streaming_ = false;
  line_at_ = kNoLine;
  block_.clear();
  used_ = 0;
  drained_ = 0;
  failed_ = false;
}

std::size_t LogWriter::framed_bytes(std::size_t chars) {
  const std::size_t half = chars / 2;
  return half + (chars & half & 1);  // an odd count's half and a half: ties to the even number
}

Problem LogWriter::too_long_problem(std::string_view text) {
  const std::string id = id_text(text);
  const std::size_t bytes = framed_bytes(text);
  return make_problem(ProblemKind::too_long_after_masking,
                      "packet " + id + " would be " + std::to_string(bytes) +
                          " bytes after masking, more than a length prefix can frame; left out",
                      bytes, id);
}

inline void LogWriter::begin_line() {
  if (!s_.line_open && s_.hex.size() < kWriteChunk) {
    // An ordinary line is written straight into the block, under the prefix
    // known now; flush_line puts the right one in if a later line completed it.
    line_at_ = used_;
    // Copied inline: a prefix is a few dozen bytes, and nearly every line
    // that is not copied whole begins here.
    const std::size_t n = s_.line_prefix.size();
    copy_to(room(n), s_.line_prefix);
    used_ += n;
    line_prefix_bytes_ = n;
    line_number_ = s_.line_number;
    return;
  }
  begin_huge_line();
}

[[gnu::always_inline]] inline bool LogWriter::line_in_block() {
  if (line_at_ == kNoLine && !inside_line) {
    if (!line_.empty() || streaming_) return false;
    begin_line();
    if (line_at_ == kNoLine) return false;
  }
  return true;
}

[[gnu::always_inline]] inline char* LogWriter::open_in_block(std::size_t size, std::size_t half) {
  if (!line_in_block()) return nullptr;
  // Into the block: the prefix and the pieces copied into room made once.
  char* p = room(4 + size);
  const std::size_t u = static_cast<std::uint16_t>(static_cast<std::int16_t>(half));
  std::memcpy(p, &hex_detail::kPairs[2 * (u >> 8)], 2);
  std::memcpy(p + 2, &hex_detail::kPairs[2 * (u & 0xFF)], 2);
  used_ += 4 + size;
  return p + 4;
}

[[gnu::always_inline]] inline void LogWriter::put_in_line(const std::string_view* pieces, std::size_t count,
                                                          std::size_t half) {
  append_integer_hex(line_, static_cast<std::int16_t>(half));
  for (std::size_t i = 0; i < count; ++i) line_.append(pieces[i]);
  if (streaming_ && line_.size() >= kStreamPiece) put_piece();
}

void LogWriter::record_too_long(const std::string_view* pieces, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.append(pieces[i]);
  s_.record(s_.line_number, too_long_problem(text));
}

inline void LogWriter::end_line_if_done() {
  if (!s_.hex_empty()) return;
  if (line_at_ != kNoLine && !inside_line && s_.line_number == line_number_) {
    // Ended on the line it began on (the common case), it has its prefix.
    std::memcpy(room(2), "\r\n", 2);
    used_ += 2;
    line_at_ = kNoLine;
    if (used_ >= block_bytes) drain();
    return;
  }
  flush_line();
}

bool LogWriter::write_packet(std::string_view text) {
  const std::size_t half = framed_bytes(text.size());
  bool written = false;
  if (text.empty()) {
    // No packet.
  } else if (half > kMaxPacketBytes) [[unlikely]] {
    record_too_long(&text, 1);
  } else if (char* p = open_in_block(text.size(), half)) {
    copy_to(p, text);
    written = true;
  } else {
    put_in_line(&text, 1, half);
    written = true;
  }
  end_line_if_done();
  return written;
}

bool LogWriter::write_packet(std::string_view head, std::string_view field, std::string_view tail) {
  const std::size_t size = head.size() + field.size() + tail.size();
  const std::size_t half = framed_bytes(size);
  bool written = false;
  if (size == 0) {
    // No packet.
  } else if (half > kMaxPacketBytes) [[unlikely]] {
    const std::string_view pieces[3] = {head, field, tail};
    record_too_long(pieces, 3);
  } else if (char* p = open_in_block(size, half)) {
    copy_to(copy_to(copy_to(p, head), field), tail);
    written = true;
  } else {
    const std::string_view pieces[3] = {head, field, tail};
    put_in_line(pieces, 3, half);
    written = true;
  }
  end_line_if_done();
  return written;
}

bool LogWriter::write_packet(std::span<const std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  const std::size_t half = framed_bytes(size);
  bool written = false;
  if (size == 0) {
    // No packet.
  } else if (half > kMaxPacketBytes) [[unlikely]] {
    record_too_long(pieces.data(), pieces.size());
  } else if (char* p = open_in_block(size, half)) {
    for (std::string_view piece : pieces) p = copy_to(p, piece);
    written = true;
  } else {
    put_in_line(pieces.data(), pieces.size(), half);
    written = true;
  }
  end_line_if_done();
  return written;
}

void LogWriter::copy_packets(std::string_view bytes) {
  if (line_in_block()) {
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    used_ += bytes.size();
  } else {
    line_.append(bytes);
    if (streaming_ && line_.size() >= kStreamPiece) put_piece();
  }
  end_line_if_done();
}

void LogWriter::make_room(std::size_t n) {
  // Grown from the bytes written only, so that room made ahead is not
  // copied; made in small steps, so that it is filled while it is in the cache.
  constexpr std::size_t kRoomStep = std::size_t{1} << 10;
  block_.resize(used_);
  block_.resize(used_ + std::max(n, kRoomStep));
}

void LogWriter::begin_huge_line() {
  // Does it end under the prefix the reader holds now, without reading
  // another line?
  bool ends_here = s_.open_line_ends_whole;
  if (!s_.line_open) {
    FramingWalk rest;
    rest.feed(s_.hex);
    ends_here = rest.at_end_of_packet();
  }
  // Room for its hex text twice over, masks included; room not written to
  // takes no memory.
  const std::uint64_t room = 2 * (s_.line_open ? s_.open_line_hex_bytes : s_.hex.size()) + 64;
  if (ends_here) {
    // Then it goes out as it is written.
    drain();
    if (out_) out_->expect(s_.line_prefix.size() + room);
    drained_ += s_.line_prefix.size();
    if (out_ && !failed_) failed_ = !out_->write(s_.line_prefix.data(), s_.line_prefix.size());
    streaming_ = true;
  } else {
    // Its packets are held once, not grown by doubling (which holds the old
    // and the new copy at once).
    line_.reserve(static_cast<std::size_t>(room));
  }
}

void LogWriter::put_piece() {
  drained_ += line_.size();
  if (out_ && !failed_) failed_ = !out_->write(line_.data(), line_.size());
  line_.clear();
}

void LogWriter::flush_line() {
  if (inside_line) {
    if (used_ >= block_bytes) drain();
    return;
  }
  if (line_at_ != kNoLine) {
    // Ended on the line it began on (the common case), it has its prefix.
    if (s_.line_number != line_number_) {
      const std::string_view written(block_.data() + line_at_, line_prefix_bytes_);
      if (written != s_.line_prefix) {
        // In place, keeping the room ahead.
        const std::size_t was = line_prefix_bytes_, now = s_.line_prefix.size();
        if (now > was) room(now - was);
        char* line = block_.data() + line_at_;
        if (now != was) std::memmove(line + now, line + was, used_ - line_at_ - was);
        std::memcpy(line, s_.line_prefix.data(), now);
        used_ = used_ - was + now;
      }
    }
    put("\r\n");
    line_at_ = kNoLine;
    if (used_ >= block_bytes) drain();
    return;
  }
  if (streaming_) {
    line_.append("\r\n");
    put_piece();
    streaming_ = false;
    return;
  }
  if (line_.empty()) return;
  if (line_.size() >= kWriteChunk) {  // a huge line goes out as it is, not copied once more
    drain();
    drained_ += s_.line_prefix.size() + line_.size() + 2;
    if (out_ && !failed_) failed_ = !out_->write_line(s_.line_prefix, line_);
    line_.clear();
    line_.shrink_to_fit();
    return;
  }
  put(s_.line_prefix);
  put(line_);
  put("\r\n");
  line_.clear();
  if (used_ >= block_bytes) drain();
}

template <std::size_t N>
void LogWriter::copy_whole(const std::string_view (&pieces)[N]) {
  std::size_t size = 0;
  bool huge = false;
  for (const std::string_view p : pieces) {
    size += p.size();
    huge = huge || p.size() >= kWriteChunk;
  }
  if (huge) {
    drain();
    for (const std::string_view p : pieces) {
      if (out_ && !failed_) failed_ = !out_->write(p.data(), p.size());
    }
    drained_ += size;
    return;
  }
  if (block_.size() - used_ >= size) {
    char* to = block_.data() + used_;
    for (const std::string_view p : pieces) to = copy_to(to, p);
    used_ += size;
  } else {
    // Appended rather than given room: room made is filled with zeros first,
    // which for a whole line costs as much as the copy.
    std::string& block = written_block();
    for (const std::string_view p : pieces) block.append(p);
    used_ = block_.size();
  }
  if (used_ >= block_bytes) drain();
}

void LogWriter::copy_line() {
  if (s_.line_front) return copy_packets(s_.line_hex);
  if (s_.line_raw) {
    const std::string_view raw[] = {s_.line_hex};  // line ends and all
    return copy_whole(raw);
  }
  const std::string_view line[] = {s_.line_prefix, s_.line_hex, "\r\n"};
  copy_whole(line);
}


void LogWriter::drain() {
  drained_ += used_;
  if (used_ && out_ && !failed_ && !out_->take(written_block())) {
    if (!out_->write(block_.data(), used_)) failed_ = true;
  }
  block_.clear();
  used_ = 0;
}

bool LogWriter::close_output() {
  flush_line();
  drain();
  bool ok = out_ ? out_->close() && !failed_ : false;
  if (!ok) failed_ = true;
  return ok;
}

std::string LogWriter::error() const {
  std::string e = out_ ? out_->error() : std::string();
  return e.empty() ? "write failed" : e;
}

}  // namespace torv
