#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "log/file.h"
#include "log/large_blocks.h"

namespace torv {
namespace {

bool fail(std::string* error, int e) {
  if (error) *error = std::generic_category().message(e);
  return false;
}

FileInfo info_of(const struct stat& st) {
  FileInfo i;
  if (S_ISREG(st.st_mode)) i.kind = FileKind::regular;
  else if (S_ISDIR(st.st_mode)) i.kind = FileKind::folder;
  else if (S_ISLNK(st.st_mode)) i.kind = FileKind::link;
  else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISBLK(st.st_mode)) {
    i.kind = FileKind::stream;
  } else {
    i.kind = FileKind::other;
  }
  i.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  i.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  i.mode = static_cast<unsigned>(st.st_mode) & 0777u;
  return i;
}

void (*stop_cleanup)() = nullptr;

void on_stop(int sig) {
  if (stop_cleanup) stop_cleanup();
  // The handler was reset to the default on entry; the signal, blocked until
  // this returns, then ends the program.
  ::raise(sig);
}

const char* temp_folder() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

// Bytes written between two starts of writeback.
constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;

}  // namespace

// Replacing a file by rename makes ext4 allocate and start writing out the
// new file's blocks then, all at once and on the thread that renames.
// Starting that writeback on a thread of its own while the file is still
// being written takes it off the end of a save. A new name needs none of
// it: the system writes the file out later, on its own threads.
struct File::Writeback {
  std::mutex m;
  std::condition_variable wake;
  std::uint64_t to = 0;  // bytes to start the writeback of; under m
  bool quit = false;
  std::thread t;

  explicit Writeback(int fd) : t([this, fd] { run(fd); }) {}
  void run(int fd) {
    std::uint64_t done = 0;
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      wake.wait(lock, [&] { return quit || to > done; });
      if (quit) return;
      const std::uint64_t end = to;
      lock.unlock();
#ifdef __linux__
      ::sync_file_range(fd, static_cast<off_t>(done), static_cast<off_t>(end - done), SYNC_FILE_RANGE_WRITE);
#endif
      done = end;
      lock.lock();
    }
  }
};

void File::end_writeback() {
  if (!writeback_) return;
  {
    std::lock_guard<std::mutex> lock(writeback_->m);
    writeback_->quit = true;
  }
  writeback_->wake.notify_one();
  writeback_->t.join();
  delete writeback_;
  writeback_ = nullptr;
}

File::~File() {
  end_writeback();
  if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept
    : fd_(other.fd_),
      writeback_(std::exchange(other.writeback_, nullptr)),
      written_(other.written_),
      handed_(other.handed_),
      start_writeback_(other.start_writeback_),
      reserved_(other.reserved_),
      set_aside_(other.set_aside_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    end_writeback();
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
    writeback_ = std::exchange(other.writeback_, nullptr);
    written_ = other.written_;
    handed_ = other.handed_;
    start_writeback_ = other.start_writeback_;
    reserved_ = other.reserved_;
    set_aside_ = other.set_aside_;
  }
  return *this;
}

File File::open_read(const std::string& path, std::string* error) {
  File f;
  f.fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (f.fd_ < 0) {
    fail(error, errno);
    return f;
  }
  // Waiting, where a stream needs it, is for wait_for_writer alone.
  int flags = ::fcntl(f.fd_, F_GETFL);
  if (flags >= 0) ::fcntl(f.fd_, F_SETFL, flags & ~O_NONBLOCK);
  return f;
}

File File::create_new(const std::string& path, std::string* error) {
  File f;
  f.fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (f.fd_ < 0) fail(error, errno);
  return f;
}

File File::create_unnamed(std::string* error) {
  File f;
  const std::string folder = temp_folder();
#ifdef O_TMPFILE
  f.fd_ = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC | O_EXCL, 0600);
  if (f.fd_ >= 0) return f;
#endif
  std::string name = folder + "/torv-XXXXXX";
  f.fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (f.fd_ < 0) {
    fail(error, errno);
    return f;
  }
  ::unlink(name.c_str());
  return f;
}

bool File::is_open() const { return fd_ >= 0; }

bool File::info(FileInfo& out, std::string* error) const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return fail(error, errno);
  out = info_of(st);
  return true;
}

bool File::read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got, std::string* error) const {
  got = 0;
  for (;;) {
    ssize_t n = ::pread(fd_, data, size, static_cast<off_t>(offset));
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return true;
    }
    if (errno != EINTR) return fail(error, errno);
  }
}

bool File::read(char* data, std::size_t size, std::size_t& got, std::string* error) {
  got = 0;
  for (;;) {
    ssize_t n = ::read(fd_, data, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return true;
    }
    if (errno != EINTR) return fail(error, errno);
  }
}

bool File::write(const char* data, std::size_t size, std::string* error) {
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(error, errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  // Bytes written into space set aside leave the rename nothing to allocate.
  if (start_writeback_ && written_ > set_aside_ && written_ - handed_ >= kWritebackStep) {
    if (!writeback_) {
      try {
        writeback_ = new Writeback(fd_);
      } catch (const std::exception&) {
        start_writeback_ = false;  // left to the rename, as without this thread
        return true;
      }
    }
    {
      std::lock_guard<std::mutex> lock(writeback_->m);
      writeback_->to = written_;
    }
    writeback_->wake.notify_one();
    handed_ = written_;
  }
  return true;
}

void File::start_writeback_behind() { start_writeback_ = true; }

void File::reserve(std::uint64_t bytes) {
#ifdef __linux__
  // Kept beyond the file's end until written, so a failed save leaves no
  // size behind; a file system that cannot set space aside just goes on.
  // One that ran out of room may have set a part aside: given back all the same.
  if (bytes <= written_) return;
  // Only where the room is plentiful: on a nearly full disk the space would be
  // taken from whatever else is writing there meanwhile (the game's own log),
  // which then fails for room this save may never use. Saves side by side set
  // none aside at all (create_output_file_beside_others).
  struct statvfs fs;
  if (::fstatvfs(fd_, &fs) != 0 || fs.f_frsize == 0 || fs.f_bavail / 4 < (bytes - written_) / fs.f_frsize) return;
  reserved_ = bytes;
  if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(written_), static_cast<off_t>(bytes - written_)) == 0) {
    set_aside_ = bytes;
  }
#else
  (void)bytes;
#endif
}

bool File::set_mode(unsigned mode, std::string* error) {
  if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) return fail(error, errno);
  return true;
}

bool File::wait_for_writer(int ms, std::string& early, std::string* error) {
  pollfd p{fd_, POLLIN, 0};
  int n;
  do n = ::poll(&p, 1, ms);
  while (n < 0 && errno == EINTR);
  if (n > 0) return true;  // data, or a writer that came and went: the end
  if (n < 0) return fail(error, errno);
  // Nothing arrived. A writer that is there but silent still counts: a read
  // that would block says so, an empty one says that nothing writes.
  int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) return fail(error, errno);
  char buf[4096];
  ssize_t r;
  do r = ::read(fd_, buf, sizeof buf);
  while (r < 0 && errno == EINTR);
  int e = errno;
  ::fcntl(fd_, F_SETFL, flags);
  if (r > 0) early.assign(buf, static_cast<std::size_t>(r));  // arrived just now
  if (r > 0 || (r < 0 && (e == EAGAIN || e == EWOULDBLOCK))) return true;
  if (r < 0) return fail(error, e);
  if (error) *error = "nothing writes into it (waited " + std::to_string(ms / 1000.0).substr(0, 3) + " s)";
  return false;
}

bool File::close(std::string* error) {
  end_writeback();
  if (fd_ < 0) return true;
  // The space set aside and not written goes back (the file keeps its size).
  if (reserved_ > written_) {
    const int r = ::ftruncate(fd_, static_cast<off_t>(written_));
    (void)r;  // only space is lost where it fails
  }
  int r = ::close(fd_);
  int e = errno;
  fd_ = -1;
  if (r != 0 && e != EINTR) return fail(error, e);
  return true;
}

bool path_info(const std::string& path, bool follow, FileInfo& out, std::string* error) {
  struct stat st;
  int r = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (r != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      out = FileInfo{};
      return true;
    }
    return fail(error, errno);
  }
  out = info_of(st);
  return true;
}

void remove_file_now(const char* path) { ::unlink(path); }

void on_stop_signals(void (*cleanup)()) {
  stop_cleanup = cleanup;
  struct sigaction sa {};
  sa.sa_handler = &on_stop;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // A signal ignored by whoever started the program stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

bool replace_file(const std::string& from, const std::string& to, std::string* error) {
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(error, errno);
  return true;
}

bool remove_file(const std::string& path, std::string* error) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(error, errno);
  return true;
}

void return_large_blocks_to_the_system() {
#ifdef __GLIBC__
  // A fixed threshold also stops glibc from raising it after each such free.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

}  // namespace torv
