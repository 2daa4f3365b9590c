// Writing a log: packet texts back into lines, with fresh length prefixes,
// under the prefixes the reader holds (the format: log_stream.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "log/problem_log.h"
#include "log/stream_state.h"

namespace torv {

// Where the writer's bytes go. Abstract so a failing disk can be simulated.
struct OutputFile {
  virtual ~OutputFile() = default;
  virtual bool write(const char* data, std::size_t size) = 0;
  // Flushes to the device; false when any write failed.
  virtual bool close() = 0;
  virtual std::string error() const = 0;
  // Before close: the permission bits the file is to have.
  virtual bool set_mode(unsigned) { return true; }
  // It is to replace an existing file by rename (see File::start_writeback_behind).
  virtual void will_replace_a_file() {}
  // About this many bytes are to be written in all (see File::reserve).
  virtual void reserve(std::uint64_t) {}
  // About this many bytes are coming in pieces: an output in memory makes
  // room for them at once instead of growing piece by piece.
  virtual void expect(std::uint64_t) {}
  // Bytes of a size worth not copying: an output in memory that holds
  // nothing yet may take them whole, leaving `bytes` its own empty buffer;
  // false where they are to be written.
  virtual bool take(std::string& /*bytes*/) { return false; }
  // One whole line, prefix + body + CR LF, of a size worth not copying: an
  // output in memory may take body's bytes (leaving body empty).
  virtual bool write_line(std::string_view prefix, std::string& body) {
    return write(prefix.data(), prefix.size()) && write(body.data(), body.size()) && write("\r\n", 2);
  }
};

// Collects the bytes in memory.
class StringOutputFile final : public OutputFile {
 public:
  explicit StringOutputFile(std::string& bytes) : bytes_(bytes) {}
  bool write(const char* data, std::size_t size) override {
    // A huge write gets room for the line end behind it, so that two more
    // bytes never double the buffer.
    if (size >= (std::size_t{1} << 20) && bytes_.size() + size > bytes_.capacity()) {
      bytes_.reserve(bytes_.size() + size + 64);
    }
    bytes_.append(data, size);
    return true;
  }
  bool close() override { return true; }
  std::string error() const override { return {}; }
  bool take(std::string& bytes) override {
    if (!bytes_.empty()) return false;
    bytes_.swap(bytes);
    bytes.clear();
    return true;
  }
  void expect(std::uint64_t bytes) override {
    if (bytes_.capacity() - bytes_.size() < bytes) bytes_.reserve(bytes_.size() + static_cast<std::size_t>(bytes));
  }
  // A huge line takes what is already here in front of it instead of being
  // appended, so that its bytes are never held twice.
  bool write_line(std::string_view prefix, std::string& body) override {
    if (bytes_.size() >= body.size()) return OutputFile::write_line(prefix, body);
    body.insert(0, prefix);
    body.insert(0, bytes_);
    body.append("\r\n");
    bytes_.swap(body);
    body.clear();
    return true;
  }

 private:
  std::string& bytes_;
};

// Creates path exclusively (it must not exist yet), readable and writable by
// its owner only.
std::unique_ptr<OutputFile> create_output_file(const std::string& path, std::string* error);
// The same for a file written while others are written beside it: it sets no
// space aside (see OutputFile::reserve), which on a nearly full disk would
// take room the others need.
std::unique_ptr<OutputFile> create_output_file_beside_others(const std::string& path, std::string* error);

class LogWriter {
 public:
  // The largest body the length prefix can frame.
  static constexpr std::size_t kMaxPacketBytes = 32767;

  explicit LogWriter(LogStreamState& state) : s_(state) {}
  // The length a packet text gets in its prefix: half its characters, an odd
  // count rounded to the even number. Kept as the format's own tools have
  // always framed such text, so that their saved files and ours agree.
  static std::size_t framed_bytes(std::string_view text) { return framed_bytes(text.size()); }
  static std::size_t framed_bytes(std::size_t chars);
  // What the writer records for a text too long to frame; the views say the same.
  static Problem too_long_problem(std::string_view text);
  void open_output(OutputFile* file);
  // Appends a packet with a fresh length prefix; ends the line when the
  // reader's hex buffer is empty. An empty text writes no packet. A packet too
  // long to frame is left out and recorded. True when a packet was written.
  bool write_packet(std::string_view text);
  // The same for the text head + field + tail, and for the text the pieces
  // make, copied once.
  bool write_packet(std::string_view head, std::string_view field, std::string_view tail);
  bool write_packet(std::span<const std::string_view> pieces);
  // Appends packets that LogReader::pass_packets took, as they were read;
  // ends the line as write_packet does.
  void copy_packets(std::string_view bytes);
  void flush_line();
  // Writes the line that LogReader::pass_line took, as it was read (with the
  // writer's CR LF), where no packet is pending; or the packets it took from
  // the front of a line (see copy_packets).
  void copy_line();
  // Lines gather in `buffer`'s room from now on, with room for `bytes`;
  // `buffer` is left the block's own empty buffer. For an output in memory
  // that takes the block whole at the end (OutputFile::take).
  void gather_in(std::string& buffer, std::size_t bytes) {
    block_.swap(buffer);
    block_.clear();
    used_ = 0;
    buffer.clear();
    if (block_.capacity() < bytes) block_.reserve(bytes);
  }
  // Writes what is pending and closes; false when anything failed to write.
  bool close_output();
  std::string error() const;
  // Whole lines are collected up to this many bytes before they are written.
  std::size_t block_bytes = std::size_t{1} << 20;
  // Writing a part of a long line that a reader opened inside it: its
  // packets only, with no line prefix and no line end (the part's taker puts
  // those around the parts).
  bool inside_line = false;
  // Bytes written so far: of whole lines where no packet is pending.
  std::uint64_t bytes_out() const { return drained_ + used_; }

 private:
  void drain();
  // Bytes of whole lines, in pieces, where no packet is pending.
  template <std::size_t N>
  void copy_whole(const std::string_view (&pieces)[N]);
  // Where a packet text of `size` characters (half of them framed) goes in
  // the block, its prefix put and its room counted; null where the line is
  // held in line_ instead.
  char* open_in_block(std::size_t size, std::size_t half);
  // The current line begun where needed; false where it is held in line_.
  bool line_in_block();
  // The packet the pieces make into line_ (inline: a huge line's packets
  // all go this way).
  void put_in_line(const std::string_view* pieces, std::size_t count, std::size_t half);
  // A packet too long to frame recorded, apart from the common way.
  [[gnu::noinline, gnu::cold]] void record_too_long(const std::string_view* pieces, std::size_t count);
  // Room for n more bytes at the block's end; they count once put() or
  // used_ says so.
  char* room(std::size_t n) {
    if (block_.size() - used_ < n) make_room(n);
    return block_.data() + used_;
  }
  void make_room(std::size_t n);
  void put(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // The block cut to the bytes written, for what reads or hands it on whole.
  std::string& written_block() {
    block_.resize(used_);
    return block_;
  }

  LogStreamState& s_;
  OutputFile* out_ = nullptr;
  void begin_line();
  void begin_huge_line();
  // Ends the line where the reader's hex buffer is empty (see write_packet).
  void end_line_if_done();
  // Begins the line where needed and puts the prefix of a packet of half
  // bytes; returns where its text goes.
  std::string& open_packet(std::size_t half);
  void put_piece();
  static constexpr std::size_t kNoLine = SIZE_MAX;

  std::string line_;   // output buffer of the current line
  // The current line's prefix is out already and line_ goes out in pieces:
  // a huge line is not held whole.
  bool streaming_ = false;
  // Whole lines waiting to go to the file: its first used_ bytes. The rest is
  // room made ahead, so that a packet is copied in without a call that
  // checks and grows the string for each of its pieces.
  std::string block_;
  std::size_t used_ = 0;
  // Where the current line starts in block_ when it is written there, and
  // the size of the prefix it was given.
  std::size_t line_at_ = kNoLine;
  std::size_t line_prefix_bytes_ = 0;
  std::uint64_t line_number_ = 0;  // of the line that prefix came from
  std::uint64_t drained_ = 0;
  bool failed_ = false;
};

}  // namespace torv
