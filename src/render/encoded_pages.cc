#include "render/encoded_pages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "log/codec.h"

namespace torv {
namespace {
// Bytes written to the file at a time, and pages queued at most: the queue
// holds little memory while the encoding keeps up.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kQueuedPages = 32;
// Pages queued before the encoding thread is woken: a wake-up per page costs
// the render's thread a system call each.
constexpr std::size_t kWakeAt = 8;
}  // namespace

EncodedPages::EncodedPages(bool own_thread, std::size_t memory_bytes) : memory_bytes_(memory_bytes) {
  if (!own_thread) return;
  try {
    worker_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
  }
}

EncodedPages::~EncodedPages() { finish(); }

void EncodedPages::take(std::u16string&& page) {
  if (!worker_.joinable()) return encode(page);
  std::unique_lock<std::mutex> lock(m_);
  if (queue_.size() >= kQueuedPages) {
    full_ = true;
    room_.wait(lock, [&] { return queue_.size() < kQueuedPages; });
    full_ = false;
  }
  queue_.push_back(std::move(page));
  if (queue_.size() == kWakeAt) wake_.notify_one();
}

void EncodedPages::finish() {
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_);
      closing_ = true;
    }
    wake_.notify_one();
    worker_.join();
  }
  if (block_used_ != 0) store_block();
}

void EncodedPages::run() {
  std::deque<std::u16string> pages;
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    wake_.wait(lock, [&] { return queue_.size() >= kWakeAt || closing_; });
    if (queue_.empty()) return;
    // All that is queued at once: the render's thread then meets the lock
    // free and wakes nobody.
    std::swap(pages, queue_);
    if (full_) room_.notify_one();
    lock.unlock();
    for (std::u16string& page : pages) encode(page);
    pages.clear();
    lock.lock();
  }
}

void EncodedPages::Free::operator()(char* p) const { std::free(p); }

void EncodedPages::encode(std::u16string& page) {
  // The block's room is kept from block to block, and never cleared.
  const std::size_t room = block_used_ + utf8_encode_room(page.size());
  if (block_room_ < room) grow_block(std::max(room, kBlockBytes + kBlockBytes / 4));
  block_used_ = static_cast<std::size_t>(utf8_encode_to(page, block_.get() + block_used_) - block_.get());
  page_ends_.push_back(stored_ + block_used_);
  if (block_used_ >= kBlockBytes) store_block();
}

void EncodedPages::grow_block(std::size_t room) {
  char* p = static_cast<char*>(std::realloc(block_.get(), room));
  if (!p) throw std::bad_alloc();
  (void)block_.release();
  block_.reset(p);
  block_room_ = room;
}

void EncodedPages::store_block() {
  Chunk c;
  c.start = stored_;
  c.bytes = block_used_;
  stored_ += block_used_;
  if (held_bytes_ + block_used_ > memory_bytes_) {
    if (!file_tried_) {
      file_tried_ = true;
      file_ = File::create_unnamed(nullptr);
    }
    // Where no file can be had or written the bytes stay in memory: nothing
    // shown is ever lost.
    if (file_.is_open() && file_.write(block_.get(), block_used_, nullptr)) {
      c.in_file = true;
      c.offset = file_end_;
      file_end_ += block_used_;
      chunks_.push_back(std::move(c));
      block_used_ = 0;
      return;
    }
  }
  // The block itself is kept, cut to its bytes (in place: the allocator
  // only gives back the end), and the next block is new memory.
  held_bytes_ += block_used_;
  if (char* p = static_cast<char*>(std::realloc(block_.get(), std::max<std::size_t>(block_used_, 1)))) {
    (void)block_.release();
    block_.reset(p);
  }
  c.held = std::move(block_);
  block_room_ = 0;
  chunks_.push_back(std::move(c));
  block_used_ = 0;
}

std::uint64_t EncodedPages::page_bytes(std::size_t i) const {
  if (i >= page_ends_.size()) return 0;
  return page_ends_[i] - (i == 0 ? 0 : page_ends_[i - 1]);
}

bool EncodedPages::copy_page(std::size_t i, std::uint64_t from, char* to, std::size_t n) const {
  if (n == 0) return true;
  if (from + n > page_bytes(i)) return false;
  const std::uint64_t start = i == 0 ? 0 : page_ends_[i - 1];
  return read(start + from, start + from + n, to);
}

bool EncodedPages::append_to(std::string& out, std::size_t i) const {
  const auto n = static_cast<std::size_t>(page_bytes(i));
  const std::size_t old = out.size();
  out.resize(old + n);
  if (copy_page(i, 0, out.data() + old, n)) return true;
  out.resize(old);
  return false;
}

bool EncodedPages::read(std::uint64_t from, std::uint64_t to, char* out) const {
  auto it = std::upper_bound(chunks_.begin(), chunks_.end(), from,
                             [](std::uint64_t at, const Chunk& c) { return at < c.start + c.bytes; });
  for (; from < to && it != chunks_.end(); ++it) {
    const std::uint64_t begin = from - it->start;
    const std::size_t n = static_cast<std::size_t>(std::min(to, it->start + it->bytes) - from);
    if (!it->in_file) {
      std::memcpy(out, it->held.get() + begin, n);
    } else {
      std::size_t done = 0;
      while (done < n) {
        std::size_t got = 0;
        if (!file_.read_at(it->offset + begin + done, out + done, n - done, got, nullptr) || got == 0) return false;
        done += got;
      }
    }
    out += n;
    from += n;
  }
  return from >= to;
}

}  // namespace torv
