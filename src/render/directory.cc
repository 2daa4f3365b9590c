#include "render/directory.h"

#include <algorithm>
#include <cstring>

#include "render/number_text.h"

namespace torv {

// Fibonacci hashing spreads the clustered ids a game hands out, in blocks of
// 8: ids handed out one after another share a cache line of the index, each
// in its own place of the block's group of 8 (turned by the hash, so that ids
// 8 apart do not all start in the same place).
std::size_t Directory::home(std::int32_t id) {
  const auto u = static_cast<std::uint32_t>(id);
  const std::uint64_t h = (u >> 3) * 0x9E3779B97F4A7C15ull;
  return (static_cast<std::size_t>(h >> 32) << 3) | ((u + (h >> 29)) & 7);
}

std::size_t Directory::index_of(std::int32_t id) const {
  const std::size_t mask = index_.size() - 1;
  std::size_t i = home(id) & mask;
  // A block whose group is taken moves on as a whole to the next group,
  // instead of stepping through every entry of the groups in its way; 9 is
  // odd, so every entry is reached.
  while (index_[i].slot >= 0 && index_[i].id != id) i = (i + 9) & mask;
  return i;
}

void Directory::grow() {
  std::vector<Entry, LargePageAllocator<Entry>> old = std::move(index_);
  index_.assign(old.empty() ? 64 : 2 * old.size(), Entry{0, -1});
  for (const Entry& e : old) {
    if (e.slot >= 0) index_[index_of(e.id)] = e;
  }
}

void Directory::prefetch(std::span<const std::int32_t> ids) {
  settle();
  if (index_.empty()) return;
  const std::size_t mask = index_.size() - 1;
  for (std::int32_t id : ids) __builtin_prefetch(&index_[home(id) & mask]);
  for (std::int32_t id : ids) {
    if (std::int32_t slot = index_[index_of(id)].slot; slot >= 0) __builtin_prefetch(&names_[static_cast<std::size_t>(slot)]);
  }
}

bool Directory::waits_new(std::size_t i) const {
  const std::int32_t id = waiting_[i].id;
  for (std::size_t j = 0; j < i; ++j) {
    if (waiting_[j].id == id) return false;
  }
  return held_slot(id) < 0;
}

// Ids that only wait take the slots after the index's, in the order they
// were first taught.
std::int32_t Directory::get_svid(std::int32_t id) const {
  if (const std::int32_t held = held_slot(id); held >= 0) return held;
  auto slot = static_cast<std::int32_t>(names_.size());
  for (std::size_t i = 0; i < waiting_count_; ++i) {
    if (!waits_new(i)) continue;
    if (waiting_[i].id == id) return slot;
    ++slot;
  }
  return -1;
}

std::size_t Directory::count() const {
  std::size_t n = names_.size();
  for (std::size_t i = 0; i < waiting_count_; ++i) n += waits_new(i);
  return n;
}

void Directory::set_name(Name& to, std::u16string_view n) {
  const auto size = static_cast<std::uint32_t>(n.size());
  const bool was_spilled = to.size > Name::kInPlace;
  if (size <= Name::kInPlace) {
    if (was_spilled) arena_unused_ += to.spilled.capacity;
    std::copy(n.begin(), n.end(), to.units);
    to.size = size;
    return;
  }
  if (was_spilled && size <= to.spilled.capacity) {
    std::copy(n.begin(), n.end(), arena_.begin() + to.spilled.at);
    to.size = size;
    return;
  }
  if (was_spilled) arena_unused_ += to.spilled.capacity;
  to.spilled.at = static_cast<std::uint32_t>(arena_.size());
  to.spilled.capacity = size;
  to.size = size;
  arena_.append(n);
  // Names that change again and again would otherwise grow the arena
  // without end.
  if (arena_unused_ > arena_.size() / 2 && arena_unused_ > (std::size_t{1} << 16)) compact_arena();
}

void Directory::compact_arena() {
  std::u16string kept;
  kept.reserve(arena_.size() - arena_unused_);
  for (Name& n : names_) {
    if (n.size <= Name::kInPlace) continue;
    const std::uint32_t at = static_cast<std::uint32_t>(kept.size());
    kept.append(arena_, n.spilled.at, n.size);
    n.spilled.at = at;
    n.spilled.capacity = n.size;
  }
  arena_ = std::move(kept);
  arena_unused_ = 0;
}

std::int32_t Directory::post_svid(std::int32_t id, std::u16string_view n) {
  settle();
  longest_ = std::max(longest_, n.size());
  enter(id, n);
  return 0;
}

void Directory::post_later(std::int32_t id, std::u16string_view n) {
  if (waiting_count_ == kWaiting) settle();
  longest_ = std::max(longest_, n.size());
  waiting_[waiting_count_++] = Waiting{id, static_cast<std::uint32_t>(waiting_names_.size()), static_cast<std::uint32_t>(n.size()), 0};
  waiting_names_.append(n);
}

// Each waiting name's index entry is fetched, then its slot's name, all at
// once; entered after, in order, they find them in the cache.
void Directory::settle_waiting() {
  put_labels();  // they show the names from before these
  if (waiting_count_ == 0) return;
  const std::span<Waiting> waiting(waiting_.data(), waiting_count_);
  // Grown first: entering them then moves no entry.
  while (2 * (names_.size() + waiting.size()) > index_.size()) grow();  // at most half full
  const std::size_t mask = index_.size() - 1;
  for (const Waiting& w : waiting) __builtin_prefetch(&index_[home(w.id) & mask]);
  for (Waiting& w : waiting) {
    w.place = index_of(w.id);
    if (std::int32_t slot = index_[w.place].slot; slot >= 0) __builtin_prefetch(&names_[static_cast<std::size_t>(slot)]);
  }
  for (const Waiting& w : waiting) enter_at(w.id, std::u16string_view(waiting_names_).substr(w.at, w.size), w.place);
  waiting_count_ = 0;
  waiting_names_.clear();
}

void Directory::enter(std::int32_t id, std::u16string_view n) {
  if (2 * (names_.size() + 1) > index_.size()) grow();  // at most half full
  enter_at(id, n, index_of(id));
}

void Directory::enter_at(std::int32_t id, std::u16string_view n, std::size_t place) {
  if (index_[place].slot >= 0 && index_[place].id != id) place = index_of(id);
  Entry& e = index_[place];
  if (e.slot >= 0) {
    Name& to = names_[static_cast<std::size_t>(e.slot)];
    if (name_of(to) != n) set_name(to, n);
    return;
  }
  e = Entry{id, static_cast<std::int32_t>(names_.size())};
  // A new id is most often handed out just after the one before it: the
  // group the next block of ids will start is fetched now.
  const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 8);
  __builtin_prefetch(&index_[home(next) & (index_.size() - 1)]);
  set_name(names_.emplace_back(Name{0, {}}), n);
}

void Directory::clear() {
  label_count_ = 0;
  label_room_ = 0;
  label_page_ = nullptr;
  longest_ = 0;
  waiting_count_ = 0;
  waiting_names_.clear();
  names_.clear();
  index_.clear();
  arena_.clear();
  arena_unused_ = 0;
}

// A label is put together here and appended at once: it is a few units, and
// each append is a call into the library, for every chat line.
void Directory::append_speaker_label(std::u16string& out, std::int32_t id) const {
  static constexpr std::u16string_view kAfter = u" : ";
  if (const Waiting* w = waiting_for(id)) {
    out.append(waiting_names_, w->at, w->size);
    out += kAfter;
    return;
  }
  const std::int32_t k = held_slot(id);
  if (k >= 0) {
    const std::u16string_view name = name_of(names_[static_cast<std::size_t>(k)]);
    if (name.size() > Name::kInPlace) {
      out += name;
      out += kAfter;
      return;
    }
    char16_t label[Name::kInPlace + kAfter.size()];
    std::copy(name.begin(), name.end(), label);
    std::copy(kAfter.begin(), kAfter.end(), label + name.size());
    out.append(label, name.size() + kAfter.size());
    return;
  }
  char16_t label[2 + kNumberTextRoom + kAfter.size()] = {u'不', u'明'};
  const std::size_t at = 2 + number_text_to(label + 2, id);
  std::copy(kAfter.begin(), kAfter.end(), label + at);
  out.append(label, at + kAfter.size());
}

const Directory::Waiting* Directory::waiting_for(std::int32_t id) const {
  for (std::size_t i = waiting_count_; i-- > 0;) {
    if (waiting_[i].id == id) return &waiting_[i];
  }
  return nullptr;
}

namespace {
constexpr std::u16string_view kLabelEnd = u" : ";
constexpr std::u16string_view kUnknown = u"不明";
}  // namespace

// A waiting name is the one the label shows; otherwise the index holds it
// until the next settle(), which puts the labels first. Its index entry is
// fetched now, long before put_labels() reads it.
void Directory::label_later(std::u16string& page, std::int32_t id) {
  if (const Waiting* w = waiting_for(id)) {
    page.append(waiting_names_, w->at, w->size);
    page += kLabelEnd;
    return;
  }
  if (label_count_ == kLabels || (label_count_ != 0 && label_page_ != &page)) put_labels();
  if (!index_.empty()) __builtin_prefetch(&index_[home(id) & (index_.size() - 1)]);
  label_page_ = &page;
  labels_[label_count_++] = Label{id, -1, page.size(), 0};
  label_room_ += std::max(longest_, kUnknown.size() + kNumberTextRoom) + kLabelEnd.size();
}

// The page's text behind the first label is moved up once, from its end
// back, each piece by the labels in front of it.
void Directory::put_labels() {
  if (label_count_ == 0) return;
  const std::span<Label> labels(labels_.data(), label_count_);
  for (Label& l : labels) {
    l.slot = held_slot(l.id);
    if (l.slot >= 0) __builtin_prefetch(&names_[static_cast<std::size_t>(l.slot)]);
  }
  std::size_t added = 0;
  char16_t number[kNumberTextRoom];
  for (Label& l : labels) {
    l.size = kLabelEnd.size() + (l.slot >= 0 ? names_[static_cast<std::size_t>(l.slot)].size
                                             : kUnknown.size() + number_text_to(number, l.id));
    added += l.size;
  }
  std::u16string& page = *label_page_;
  std::size_t end = page.size();
  page.resize(end + added);
  char16_t* text = page.data();
  for (std::size_t i = labels.size(); i-- > 0;) {
    const Label& l = labels[i];
    std::memmove(text + l.at + added, text + l.at, (end - l.at) * sizeof(char16_t));
    added -= l.size;
    char16_t* to = text + l.at + added;
    if (l.slot >= 0) {
      const std::u16string_view name = name_of(names_[static_cast<std::size_t>(l.slot)]);
      to = std::copy(name.begin(), name.end(), to);
    } else {
      to = std::copy(kUnknown.begin(), kUnknown.end(), to);
      to += number_text_to(to, l.id);
    }
    std::copy(kLabelEnd.begin(), kLabelEnd.end(), to);
    end = l.at;
  }
  label_count_ = 0;
  label_room_ = 0;
}

void LearnedNames::forget() {
  if (!any_) return;
  any_ = false;
  names_.clear();
  // Forgotten at once by the number of the learning; once in four billion
  // times by clearing them.
  if (++learning_ == 0) {
    std::fill(index_.begin(), index_.end(), Entry{0, 0, 0, 0});
    learning_ = 1;
  }
}

void LearnedNames::post(std::int32_t id, std::u16string_view n) {
  if (index_.empty()) index_.assign(std::size_t{1} << kEntryBits, Entry{0, 0, 0, 0});
  Entry& e = index_[slot_of(id)];
  const auto size = static_cast<std::uint32_t>(n.size());
  any_ = true;
  if (e.since == learning_ && e.id == id && size <= e.size) {
    std::copy(n.begin(), n.end(), names_.begin() + e.at);
    e.size = size;
    return;
  }
  e = Entry{id, static_cast<std::uint32_t>(names_.size()), size, learning_};
  names_.append(n);
}

bool LearnedNames::append_speaker_label(std::u16string& out, std::int32_t id) const {
  if (!any_) return false;
  const Entry& e = index_[slot_of(id)];
  if (e.since != learning_ || e.id != id) return false;
  out.append(names_, e.at, e.size);
  out += u" : ";
  return true;
}

}  // namespace torv
