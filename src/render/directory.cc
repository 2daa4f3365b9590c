#include "render/directory.h"

#include "render/number_text.h"

namespace torv {

// Fibonacci hashing spreads the clustered ids a game hands out, in blocks of
// 8: ids handed out one after another share a cache line of the index.
std::size_t Directory::home(std::int32_t id) {
  const auto u = static_cast<std::uint32_t>(id);
  return (static_cast<std::size_t>(((u >> 3) * 0x9E3779B97F4A7C15ull) >> 32) << 3) | (u & 7);
}

std::size_t Directory::index_of(std::int32_t id) const {
  const std::size_t mask = index_.size() - 1;
  std::size_t i = home(id) & mask;
  while (index_[i].slot >= 0 && index_[i].id != id) i = (i + 1) & mask;
  return i;
}

void Directory::grow() {
  std::vector<Entry> old = std::move(index_);
  index_.assign(old.empty() ? 64 : 2 * old.size(), Entry{0, -1});
  for (const Entry& e : old) {
    if (e.slot >= 0) index_[index_of(e.id)] = e;
  }
}

void Directory::prefetch(std::span<const std::int32_t> ids) const {
  if (index_.empty()) return;
  const std::size_t mask = index_.size() - 1;
  for (std::int32_t id : ids) __builtin_prefetch(&index_[home(id) & mask]);
  for (std::int32_t id : ids) {
    if (std::int32_t slot = index_[index_of(id)].slot; slot >= 0) __builtin_prefetch(&names_[static_cast<std::size_t>(slot)]);
  }
}

std::int32_t Directory::get_svid(std::int32_t id) const {
  if (index_.empty()) return -1;
  return index_[index_of(id)].slot;
}

std::int32_t Directory::post_svid(std::int32_t id, std::u16string_view n) {
  if (2 * (ids_.size() + 1) > index_.size()) grow();  // at most half full
  Entry& e = index_[index_of(id)];
  if (e.slot >= 0) {
    names_[static_cast<std::size_t>(e.slot)].assign(n);
    return 0;
  }
  e = Entry{id, static_cast<std::int32_t>(ids_.size())};
  ids_.push_back(id);
  names_.emplace_back(n);
  return 0;
}

void Directory::clear() {
  ids_.clear();
  names_.clear();
  index_.clear();
}

void Directory::append_speaker_label(std::u16string& out, std::int32_t id) const {
  std::int32_t k = get_svid(id);
  if (k < 0) {
    out += u"不明";
    append_number_text(out, id);
  } else {
    out += names_[static_cast<std::size_t>(k)];
  }
  out += u" : ";
}

}  // namespace torv
