/*
 * Serves log bytes by position from an open file or from memory, and turns a read-once stream into
 * such a file first. Opening by path sorts by file kind: a folder is refused, a regular file is
 * read in place, and anything else is drained into an unnamed copy that the same file-backed
 * source then serves. Size and identity are taken once at open; reads are clamped to that size,
 * and the check at the end of a pass compares against both.
 */
#include "log/log_source.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace torv {
namespace {

// Also the most that is copied between two calls of go_on, so it bounds how long a stop request
// waits while data flows.
constexpr std::size_t kSpoolChunk = std::size_t{1} << 20;

std::string shrank_text() { return "the file shrank while it was read"; }

// An open file of the size seen at open.
class FileSource final : public LogSource {
 public:
  // identity_checked: the name still has to lead to this file when a pass ends.
  // mode: that of the file opened under name, also when the bytes are a copy.
  FileSource(std::string name, File file, const FileInfo& info, bool spooled, unsigned mode)
      : LogSource(std::move(name)), file_(std::move(file)), size_(info.size), identity_(info.identity),
        spooled_(spooled), mode_(mode) {}

  std::uint64_t size() const override { return size_; }

  // Loops because one file read may give fewer bytes than asked. Bytes appended after opening lie
  // past size_ and are never returned.
  bool read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got,
               std::string* error) const override {
    got = 0;
    if (offset >= size_) return true;
    // The minimum is taken in 64 bits before narrowing: with size_ 100, offset 90 and size 64,
    // want is 10.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    while (got < want) {
      std::size_t n = 0;
      if (!file_.read_at(offset + got, data + got, want - got, n, error)) return false;
      // The range lies below size_, so an end of file here means the file is now shorter than at
      // open.
      if (n == 0) {
        if (error) *error = shrank_text();
        return false;
      }
      got += n;
    }
    return true;
  }

  bool unchanged(std::string* error) const override {
    FileInfo now;
    std::string why;
    if (!file_.info(now, &why)) {
      if (error) *error = why;
      return false;
    }
    // Growth passes, since reads stop at size_ anyway.
    if (now.size < size_) {
      if (error) *error = shrank_text();
      return false;
    }
    // The name belongs to the stream, not to the unnamed copy, so comparing identities would
    // always fail.
    if (spooled_) return true;
    FileInfo named;
    // A name that is gone or cannot be looked up passes: the open file still gives its bytes. Just
    // a different file under the name fails.
    if (path_info(name(), true, named, nullptr) && named.kind != FileKind::missing && !(named.identity == identity_)) {
      if (error) *error = "another file took its name while it was read";
      return false;
    }
    return true;
  }

  bool spooled() const override { return spooled_; }
  unsigned mode() const override { return mode_; }

 private:
  File file_;
  std::uint64_t size_;
  FileIdentity identity_;
  bool spooled_;
  unsigned mode_;
};

class FileStream final : public ByteStream {
 public:
  explicit FileStream(File& f) : f_(f) {}
  bool read(char* data, std::size_t size, std::size_t& got, std::string* error) override {
    return f_.read(data, size, got, error);
  }

 private:
  // Borrowed: the File must outlive this stream.
  File& f_;
};

std::unique_ptr<LogSource> spool_into(ByteStream& stream, std::string name, const std::string& early,
                                      unsigned mode, std::string* error, const std::function<bool()>& go_on = {}) {
  std::string why;
  File copy = File::create_unnamed(&why);
  if (!copy.is_open()) {
    if (error) *error = "cannot make a temporary copy of the stream: " + why;
    return nullptr;
  }
  // These bytes were already taken from the stream, so they must go in ahead of the rest to keep
  // the order.
  if (!early.empty() && !copy.write(early.data(), early.size(), &why)) {
    if (error) *error = "cannot make a temporary copy of the stream: " + why;
    return nullptr;
  }
  std::vector<char> buf(kSpoolChunk);
  for (;;) {
    std::size_t n = 0;
    if (!stream.read(buf.data(), buf.size(), n, error)) return nullptr;
    if (n == 0) break;
    if (!copy.write(buf.data(), n, &why)) {
      if (error) *error = "cannot make a temporary copy of the stream: " + why;
      return nullptr;
    }
    if (go_on && !go_on()) {
      if (error) *error = "stopped";
      return nullptr;
    }
  }
  // Asked after the last write, so that the size covers the whole copy.
  FileInfo info;
  if (!copy.info(info, error)) return nullptr;
  return std::make_unique<FileSource>(std::move(name), std::move(copy), info, true, mode);
}

}  // namespace

bool MemorySource::read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got,
                           std::string*) const {
  got = 0;
  // Also keeps the subtraction below from wrapping.
  if (offset >= bytes_.size()) return true;
  got = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - offset));
  std::memcpy(data, bytes_.data() + offset, got);
  return true;
}

bool MemoryStream::read(char* data, std::size_t size, std::size_t& got, std::string*) {
  // at_ never passes the end, so the difference cannot wrap. Ten bytes with chunk_ 4 come out as
  // 4, 4, 2, then 0 for the end.
  got = std::min({size, chunk_, bytes_.size() - at_});
  std::memcpy(data, bytes_.data() + at_, got);
  at_ += got;
  return true;
}

std::unique_ptr<LogSource> spool(ByteStream& stream, std::string name, std::string* error) {
  return spool_into(stream, std::move(name), {}, 0600, error);
}

std::unique_ptr<LogSource> open_log_source(const std::string& path, std::string* error,
                                           const std::function<bool()>& go_on) {
  File f = File::open_read(path, error);
  if (!f.is_open()) return nullptr;
  FileInfo info;
  if (!f.info(info, error)) return nullptr;
  if (info.kind == FileKind::folder) {
    if (error) *error = "is a folder, not a file";
    return nullptr;
  }
  if (info.kind == FileKind::regular) return std::make_unique<FileSource>(path, std::move(f), info, false, info.mode);
  std::string early;
  if (!f.wait_for_writer(kStreamWaitMs, early, error)) return nullptr;
  FileStream stream(f);
  return spool_into(stream, path, early, info.mode, error, go_on);
}

bool HookedSource::read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got,
                           std::string* error) const {
  // With offset_ 100, a read of 50 bytes at 50 does not fire, one of 51 does. The exchange lets a
  // single thread run the hook; others may read on meanwhile.
  if (offset + size > offset_ && !fired_.exchange(true)) hook_();
  return inner_->read_at(offset, data, size, got, error);
}

}  // namespace torv
