// The one file type: an open file that closes itself. Everything that opens,
// reads, writes or stats a file goes through it, so the code that knows the
// operating system is the implementation of this header alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace torv {

// Which file an open file or a name is, independent of the name.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;  // inode, or the file index
  bool operator==(const FileIdentity&) const = default;
};

enum class FileKind { missing, regular, folder, link, stream, other };

struct FileInfo {
  FileKind kind = FileKind::missing;
  std::uint64_t size = 0;
  FileIdentity identity;
  unsigned mode = 0;  // permission bits (rwx for owner, group, others)
};

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens for reading. Never waits: a FIFO opens at once, whether or not
  // anything writes into it.
  static File open_read(const std::string& path, std::string* error);
  // Creates path, which must not exist yet, readable and writable by its owner only.
  static File create_new(const std::string& path, std::string* error);
  // A file with no name in the temporary folder, gone once closed or once
  // the program ends, however it ends.
  static File create_unnamed(std::string* error);

  bool is_open() const;
  bool info(FileInfo& out, std::string* error) const;
  // Up to size bytes at offset, into got; 0 at the end. Safe from several
  // threads at once.
  bool read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got, std::string* error) const;
  // Up to size bytes from the current position; 0 at the end.
  bool read(char* data, std::size_t size, std::size_t& got, std::string* error);
  // All of it, or false.
  bool write(const char* data, std::size_t size, std::string* error);
  // The file is to replace another by rename, which on some file systems
  // writes all of it out there and then: write it out as it is written.
  void start_writeback_behind();
  // About this many bytes are to be written: the disk space is set aside at
  // once (where the system can), which costs less than finding it page by
  // page as the writes come. Whatever is not written is given back at close.
  void reserve(std::uint64_t bytes);
  bool set_mode(unsigned mode, std::string* error);
  // Waits at most `ms` milliseconds for a stream (a pipe, a FIFO) to have
  // something to read or a writer that may send it; false with a reason
  // when nothing writes into it. Bytes read while finding out go to early.
  bool wait_for_writer(int ms, std::string& early, std::string* error);
  // False with the reason when the data did not all reach the file.
  bool close(std::string* error);

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
  // Writeback of what was written, started behind the writes (see write()).
  struct Writeback;
  Writeback* writeback_ = nullptr;  // owned
  std::uint64_t written_ = 0;
  std::uint64_t handed_ = 0;
  bool start_writeback_ = false;
  std::uint64_t reserved_ = 0;   // asked to set aside: given back at close
  std::uint64_t set_aside_ = 0;  // of that, set aside for sure
  void end_writeback();
#endif
};

// What stands under a name, without following a final symbolic link when
// `follow` is false. kind is missing when nothing does.
bool path_info(const std::string& path, bool follow, FileInfo& out, std::string* error);

// Removes a file by name. Safe inside a signal handler.
void remove_file_now(const char* path);

// On SIGINT, SIGTERM and SIGHUP (Ctrl+C and closing the console on Windows)
// calls cleanup, which must be safe inside a signal handler, then ends the
// program as the signal would have.
void on_stop_signals(void (*cleanup)());

// Moves the file from over to, replacing a file there, in one step.
bool replace_file(const std::string& from, const std::string& to, std::string* error);
// Removes a file by name; true when it is gone.
bool remove_file(const std::string& path, std::string* error);

}  // namespace torv
