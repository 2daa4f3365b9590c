/*
 * Keeps one Span for each finished page, which tells whether the text is in held_, in the spill
 * file or gone to the sink. push_back closes last_ through finish_last, which chooses the place,
 * and append_to follows the Span back to the text. The page being built has no Span and sits at
 * index spans_.size().
 */
#include "render/page_store.h"

#include <mutex>

#include "log/file.h"

namespace torv {

// One unnamed file, readable by the owner alone and gone however the
// program ends; pages are appended and read back at their offsets.
struct PageStore::Spill {
  File file;
  // Creation is tried once; after a failure each later write returns false and the page stays in
  // memory.
  bool tried = false;
  std::uint64_t end = 0;
  std::mutex m;
  bool write(const std::u16string& text, Span& at) {
    std::lock_guard<std::mutex> lock(m);
    if (!tried) {
      tried = true;
      file = File::create_unnamed(nullptr);
    }
    const std::size_t bytes = text.size() * sizeof(char16_t);
    if (!file.is_open() || !file.write(reinterpret_cast<const char*>(text.data()), bytes, nullptr)) return false;
    at.file = 0;
    at.offset = end;
    end += bytes;
    return true;
  }
  void read(const Span& at, std::u16string& out) {
    std::lock_guard<std::mutex> lock(m);
    const std::size_t old = out.size();
    out.resize(old + at.units);
    const std::size_t bytes = at.units * sizeof(char16_t);
    // Taken after the resize, which may move the buffer.
    char* to = reinterpret_cast<char*>(out.data() + old);
    std::size_t done = 0;
    while (done < bytes) {
      std::size_t got = 0;
      if (!file.read_at(at.offset + done, to + done, bytes - done, got, nullptr) || got == 0) break;
      done += got;
    }
    // A page that cannot be read whole adds nothing, rather than a tail of zero units.
    if (done < bytes) out.resize(old);
  }
};

void PageStore::append_to(std::u16string& out, std::size_t i) const {
  if (i < spans_.size()) {
    const Span& s = spans_[i];
    if (s.held >= 0) out += held_[static_cast<std::size_t>(s.held)];
    else if (s.held == Span::kInFile) spill_->read(s, out);
  } else if (i == spans_.size() && has_last_) {
    out += last_;
  }
}

std::u16string PageStore::operator[](std::size_t i) const {
  std::u16string out;
  append_to(out, i);
  return out;
}

void PageStore::finish_last() {
  if (!has_last_) return;
  // A new Span already says kInFile, so a successful write only has to add the offset.
  Span s;
  s.units = last_.size();
  if (sink) {
    s.held = Span::kSunk;
    sink->take(std::move(last_));
    spans_.push_back(s);
    last_.clear();
    return;
  }
  const std::size_t bytes = last_.size() * sizeof(char16_t);
  // The limit is tested page by page: with 8 MiB allowed and 7 held, a 2 MiB page goes to the
  // file, yet a 1 MiB page after it is still held.
  if (held_bytes_ + bytes > memory_bytes) {
    if (!spill_) spill_ = std::make_shared<Spill>();
    // Where no file can be had or written the page stays in memory: nothing
    // shown is ever lost.
    if (spill_->write(last_, s)) {
      spans_.push_back(s);
      last_.clear();
      return;
    }
  }
  last_.shrink_to_fit();  // a full page keeps no spare room
  s.held = static_cast<std::int64_t>(held_.size());
  held_bytes_ += bytes;
  held_.push_back(std::move(last_));
  spans_.push_back(s);
  last_.clear();
}

void PageStore::push_back(std::u16string text) {
  finish_last();
  last_ = std::move(text);
  has_last_ = true;
}

void PageStore::clear() {
  spans_.clear();
  held_.clear();
  held_bytes_ = 0;
  last_.clear();
  has_last_ = false;
  // Drops only this store's share: a copy can still read its pages, and the next spill here starts
  // a new file.
  spill_.reset();
}

bool PageStore::spilled() const {
  for (const Span& s : spans_) {
    if (s.held == Span::kInFile) return true;
  }
  return false;
}

// Compares texts wherever they are kept; sunk pages count as empty.
bool PageStore::operator==(const PageStore& other) const {
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i) {
    if ((*this)[i] != other[i]) return false;
  }
  return true;
}

}  // namespace torv
