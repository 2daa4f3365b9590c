// Where a pass reads a log from.
//
// A LogSource is one open file read at positions, so every stretch of a pass
// and every thread reads the same file without opening it again by name. Its
// size is the one seen when it was opened, and a pass reads exactly that
// much: a log that grows while it is read (a live capture) is read as it
// stood, its last line, if cut at that size, read as the log's end. A log that
// shrinks below that size, or that another file replaces under its name,
// fails the pass with a reason.
//
// A source that can be read only once (a pipe, a FIFO, a character device) is
// copied first to an unnamed temporary file readable by the owner alone and
// read from there, so that passes which need the whole log twice (the line
// ends, the own character) see all of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "log/file.h"

namespace torv {

class LogSource {
 public:
  explicit LogSource(std::string name) : name_(std::move(name)) {}
  virtual ~LogSource() = default;
  LogSource(const LogSource&) = delete;
  LogSource& operator=(const LogSource&) = delete;

  // The name the log was opened under, for messages.
  const std::string& name() const { return name_; }
  virtual std::uint64_t size() const = 0;
  // Up to size bytes at offset, never past size(); got is short only there.
  // False with a reason when the file cannot give them (it shrank). Safe
  // from several threads at once.
  virtual bool read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got,
                       std::string* error) const = 0;
  // Once a pass has read the log: false with a reason when the file shrank
  // below size() or another file now stands under its name.
  virtual bool unchanged(std::string* error) const = 0;
  // True when the log was copied from a stream first.
  virtual bool spooled() const { return false; }
  // The permission bits of the file (of the stream, when spooled).
  virtual unsigned mode() const { return 0600; }

 private:
  std::string name_;
};

// A log held in memory.
class MemorySource final : public LogSource {
 public:
  explicit MemorySource(std::string bytes, std::string name = "memory") : LogSource(std::move(name)), bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got,
               std::string* error) const override;
  bool unchanged(std::string*) const override { return true; }

 private:
  std::string bytes_;
};

// Bytes that can be read once, front to back.
struct ByteStream {
  virtual ~ByteStream() = default;
  // Up to size bytes into got; 0 at the end.
  virtual bool read(char* data, std::size_t size, std::size_t& got, std::string* error) = 0;
};

// A stream of bytes held in memory, handed out at most `chunk` at a time.
class MemoryStream final : public ByteStream {
 public:
  explicit MemoryStream(std::string bytes, std::size_t chunk = SIZE_MAX) : bytes_(std::move(bytes)), chunk_(chunk) {}
  bool read(char* data, std::size_t size, std::size_t& got, std::string* error) override;

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  std::size_t chunk_;
};

// Copies a stream to an unnamed temporary file and reads from there.
std::unique_ptr<LogSource> spool(ByteStream& stream, std::string name, std::string* error);

// How long opening a FIFO waits for something to write into it.
constexpr int kStreamWaitMs = 2000;

// Opens the log at path: a regular file as it is, a stream spooled. Null,
// with a reason, for a folder, a name that cannot be opened or a FIFO that
// nothing writes into. go_on, if given, is asked after each piece of a
// stream copied; false stops the copy with the reason "stopped" (a stream
// may never end, and a window must stay able to close meanwhile).
std::unique_ptr<LogSource> open_log_source(const std::string& path, std::string* error,
                                           const std::function<bool()>& go_on = {});

// Passes reads on to another source and, the first time a read reaches
// `offset`, calls `hook` first (a test seam: the pass stops there while the
// file is changed under it).
class HookedSource final : public LogSource {
 public:
  HookedSource(std::unique_ptr<LogSource> inner, std::uint64_t offset, std::function<void()> hook)
      : LogSource(inner->name()), inner_(std::move(inner)), offset_(offset), hook_(std::move(hook)) {}
  std::uint64_t size() const override { return inner_->size(); }
  bool read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got,
               std::string* error) const override;
  bool unchanged(std::string* error) const override { return inner_->unchanged(error); }
  bool spooled() const override { return inner_->spooled(); }
  unsigned mode() const override { return inner_->mode(); }

 private:
  std::unique_ptr<LogSource> inner_;
  std::uint64_t offset_;
  std::function<void()> hook_;
  mutable std::atomic<bool> fired_{false};
};

}  // namespace torv
