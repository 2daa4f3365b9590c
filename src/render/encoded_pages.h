// Pages encoded to UTF-8 as a render finishes them, on a thread of their
// own, for a command that writes every page out once: the render keeps no
// text of finished pages, and the writing at the end only copies bytes.
// Like PageStore's pages, the bytes stay in memory up to a limit and the rest
// go to a file with no name.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log/file.h"
#include "render/page_store.h"

namespace torv {

class EncodedPages final : public PageSink {
 public:
  static constexpr std::size_t kDefaultMemoryBytes = std::size_t{8} << 20;

  // own_thread: encode on a thread of their own; else in take(), where one
  // processor would only switch between the two.
  explicit EncodedPages(bool own_thread = true, std::size_t memory_bytes = kDefaultMemoryBytes);
  ~EncodedPages() override;
  EncodedPages(const EncodedPages&) = delete;
  EncodedPages& operator=(const EncodedPages&) = delete;

  // On the render's thread, the pages in order.
  void take(std::u16string&& page) override;
  // Waits until every page taken is encoded; call before the two below.
  void finish();
  std::size_t size() const { return page_ends_.size(); }
  // Appends page i + 1's bytes; false when they could not be read back.
  bool append_to(std::string& out, std::size_t i) const;
  std::uint64_t page_bytes(std::size_t i) const;
  // n bytes of page i + 1 from byte `from` on, to `to`: straight from where
  // they are, with no buffer between; false when they could not be read back.
  bool copy_page(std::size_t i, std::uint64_t from, char* to, std::size_t n) const;

 private:
  // Memory that is never cleared first: every byte is encoded into it
  // before it is read.
  struct Free {
    void operator()(char* p) const;
  };
  using Bytes = std::unique_ptr<char, Free>;
  struct Chunk {
    std::uint64_t start = 0;  // in the stream of all pages' bytes
    std::uint64_t bytes = 0;
    Bytes held;                // when in memory
    std::uint64_t offset = 0;  // in file_, when not
    bool in_file = false;
  };
  void encode(std::u16string& page);
  void grow_block(std::size_t room);
  void store_block();
  void run();
  bool read(std::uint64_t from, std::uint64_t to, char* out) const;

  std::size_t memory_bytes_;
  std::size_t held_bytes_ = 0;
  std::vector<std::uint64_t> page_ends_;
  std::vector<Chunk> chunks_;
  Bytes block_;  // block_room_ bytes; the first block_used_ are not yet in a chunk
  std::size_t block_room_ = 0;
  std::size_t block_used_ = 0;
  std::uint64_t stored_ = 0;  // bytes in chunks
  File file_;
  bool file_tried_ = false;
  std::uint64_t file_end_ = 0;

  std::mutex m_;
  std::condition_variable wake_;  // a page is queued, or the end
  std::condition_variable room_;  // a page is taken off the queue
  std::deque<std::u16string> queue_;
  bool full_ = false;  // take() waits for room
  bool closing_ = false;
  std::thread worker_;  // not joinable when no thread could be had: pages are encoded in take()
};

}  // namespace torv
