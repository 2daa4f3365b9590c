#include "log/log_stream.h"

#include <algorithm>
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

std::string id_text(std::string_view packet) {
  return std::to_string(hex_to_integer(packet.substr(0, 4)));
}

}  // namespace

namespace {

class FileOutputFile final : public OutputFile {
 public:
  FileOutputFile(File f, std::string path) : f_(std::move(f)), path_(std::move(path)) {}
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
  bool failed_ = false;
  std::string error_;
};

}  // namespace

std::unique_ptr<OutputFile> create_output_file(const std::string& path, std::string* error) {
  File f = File::create_new(path, error);
  if (!f.is_open()) return nullptr;
  return std::make_unique<FileOutputFile>(std::move(f), path);
}

void LogWriter::open_output(OutputFile* file) {
  out_ = file;
  line_.clear();
  streaming_ = false;
  line_at_ = kNoLine;
  block_.clear();
  drained_ = 0;
  failed_ = false;
}

std::size_t LogWriter::framed_bytes(std::size_t chars) {
  std::size_t half = chars / 2;
  if (chars % 2 == 1 && half % 2 == 1) ++half;  // ties to the even number
  return half;
}

Problem LogWriter::too_long_problem(std::string_view text) {
  const std::string id = id_text(text);
  const std::size_t bytes = framed_bytes(text);
  return make_problem(ProblemKind::too_long_after_masking,
                      "packet " + id + " would be " + std::to_string(bytes) +
                          " bytes after masking, more than a length prefix can frame; left out",
                      bytes, id);
}

inline std::string& LogWriter::open_packet(std::size_t half) {
  if (line_at_ == kNoLine && line_.empty() && !streaming_ && !inside_line) begin_line();
  std::string& body = line_at_ != kNoLine || inside_line ? block_ : line_;
  append_integer_hex(body, static_cast<std::int16_t>(half));
  return body;
}

bool LogWriter::write_packet(std::string_view text) {
  bool written = false;
  if (!text.empty()) {
    const std::size_t half = framed_bytes(text);
    if (half > kMaxPacketBytes) {
      s_.record(s_.line_number, too_long_problem(text));
    } else {
      open_packet(half).append(text);
      if (streaming_ && line_.size() >= kStreamPiece) put_piece();
      written = true;
    }
  }
  if (s_.hex_empty()) flush_line();
  return written;
}

bool LogWriter::write_packet(std::string_view head, std::string_view field, std::string_view tail) {
  bool written = false;
  if (const std::size_t size = head.size() + field.size() + tail.size()) {
    const std::size_t half = framed_bytes(size);
    if (half > kMaxPacketBytes) {
      std::string text;
      text.append(head).append(field).append(tail);
      s_.record(s_.line_number, too_long_problem(text));
    } else {
      open_packet(half).append(head).append(field).append(tail);
      if (streaming_ && line_.size() >= kStreamPiece) put_piece();
      written = true;
    }
  }
  if (s_.hex_empty()) flush_line();
  return written;
}

bool LogWriter::write_packet(std::span<const std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  bool written = false;
  if (size) {
    const std::size_t half = framed_bytes(size);
    if (half > kMaxPacketBytes) {
      std::string text;
      for (std::string_view piece : pieces) text.append(piece);
      s_.record(s_.line_number, too_long_problem(text));
    } else {
      std::string& body = open_packet(half);
      for (std::string_view piece : pieces) body.append(piece);
      if (streaming_ && line_.size() >= kStreamPiece) put_piece();
      written = true;
    }
  }
  if (s_.hex_empty()) flush_line();
  return written;
}

void LogWriter::begin_line() {
  if (!s_.line_open && s_.hex.size() < kWriteChunk) {
    // An ordinary line is written straight into the block, under the prefix
    // known now; flush_line puts the right one in if a later line completed it.
    line_at_ = block_.size();
    block_.append(s_.line_prefix);
    line_prefix_bytes_ = s_.line_prefix.size();
    line_number_ = s_.line_number;
    return;
  }
  // A huge line: does it end under the prefix the reader holds now, without
  // reading another line?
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
    if (block_.size() >= block_bytes) drain();
    return;
  }
  if (line_at_ != kNoLine) {
    // Ended on the line it began on (the common case), it has its prefix.
    if (s_.line_number != line_number_) {
      const std::string_view written(block_.data() + line_at_, line_prefix_bytes_);
      if (written != s_.line_prefix) block_.replace(line_at_, line_prefix_bytes_, s_.line_prefix);
    }
    block_.append("\r\n");
    line_at_ = kNoLine;
    if (block_.size() >= block_bytes) drain();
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
  block_.append(s_.line_prefix);
  block_.append(line_);
  block_.append("\r\n");
  line_.clear();
  if (block_.size() >= block_bytes) drain();
}

void LogWriter::copy_line() {
  const std::string_view hex = s_.line_hex;
  const std::size_t size = s_.line_prefix.size() + hex.size() + 2;
  if (hex.size() >= kWriteChunk) {
    drain();
    if (out_ && !failed_) {
      failed_ = !out_->write(s_.line_prefix.data(), s_.line_prefix.size()) || !out_->write(hex.data(), hex.size()) ||
                !out_->write("\r\n", 2);
    }
    drained_ += size;
    return;
  }
  block_.append(s_.line_prefix);
  block_.append(hex);
  block_.append("\r\n");
  if (block_.size() >= block_bytes) drain();
}

void LogWriter::drain() {
  drained_ += block_.size();
  if (!block_.empty() && out_ && !failed_ && !out_->take(block_)) {
    if (!out_->write(block_.data(), block_.size())) failed_ = true;
  }
  block_.clear();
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
