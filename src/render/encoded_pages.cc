#include "render/encoded_pages.h"

#include <algorithm>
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

void EncodedPages::encode(std::u16string& page) {
  // The block's room is kept from block to block: filled once when it grows,
  // not for every page.
  const std::size_t room = block_used_ + utf8_encode_room(page.size());
  if (block_.size() < room) block_.resize(std::max(room, kBlockBytes + kBlockBytes / 4));
  block_used_ = static_cast<std::size_t>(utf8_encode_to(page, block_.data() + block_used_) - block_.data());
  page_ends_.push_back(stored_ + block_used_);
  if (block_used_ >= kBlockBytes) store_block();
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
    if (file_.is_open() && file_.write(block_.data(), block_used_, nullptr)) {
      c.in_file = true;
      c.offset = file_end_;
      file_end_ += block_used_;
      chunks_.push_back(std::move(c));
      block_used_ = 0;
      return;
    }
  }
  held_bytes_ += block_used_;
  c.held.assign(block_.data(), block_used_);
  chunks_.push_back(std::move(c));
  block_used_ = 0;
}

bool EncodedPages::append_to(std::string& out, std::size_t i) const {
  if (i >= page_ends_.size()) return true;
  return read(i == 0 ? 0 : page_ends_[i - 1], page_ends_[i], out);
}

bool EncodedPages::read(std::uint64_t from, std::uint64_t to, std::string& out) const {
  auto it = std::upper_bound(chunks_.begin(), chunks_.end(), from,
                             [](std::uint64_t at, const Chunk& c) { return at < c.start + c.bytes; });
  for (; from < to && it != chunks_.end(); ++it) {
    const std::uint64_t begin = from - it->start;
    const std::size_t n = static_cast<std::size_t>(std::min(to, it->start + it->bytes) - from);
    if (!it->in_file) {
      out.append(it->held, static_cast<std::size_t>(begin), n);
    } else {
      const std::size_t old = out.size();
      out.resize(old + n);
      std::size_t done = 0;
      while (done < n) {
        std::size_t got = 0;
        if (!file_.read_at(it->offset + begin + done, out.data() + old + done, n - done, got, nullptr) || got == 0) {
          out.resize(old);
          return false;
        }
        done += got;
      }
    }
    from += n;
  }
  return from >= to;
}

}  // namespace torv
