// The character directory: names for the character ids that open chat and
// signboards carry. Slots are filled in the order ids are first learned; a
// known id keeps its slot and only takes the new name. The index makes every
// look-up constant time without changing which slot an id gets. Names may
// be taught a few at a time (see post_later), so that the cache misses of a
// large directory overlap.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/large_pages.h"

namespace torv {

class Directory {
 public:
  // Slot of the id, -1 when the directory does not hold it.
  std::int32_t get_svid(std::int32_t id) const;
  // Makes n the name of id, adding an entry when there is none. Always 0.
  std::int32_t post_svid(std::int32_t id, std::u16string_view n);
  // The same, for a caller that fetched nothing ahead: the name waits with a
  // few others, and they are entered together, their places in the tables
  // fetched first. Look-ups see it at once.
  void post_later(std::int32_t id, std::u16string_view n);
  void clear();
  std::size_t count() const;
  // Valid until the next post.
  std::u16string_view name_at(std::int32_t slot) {
    settle();
    return name_of(names_[static_cast<std::size_t>(slot)]);
  }

  // Starts fetching what looking these ids up will read, so that the
  // look-ups that follow find it in the cache.
  void prefetch(std::span<const std::int32_t> ids);

  // The name as rendered lines show it, always ending with " : ".
  void append_speaker_label(std::u16string& out, std::int32_t id) const;
  // The same label, for the place where page now ends, put there only by
  // put_labels() (a few at a time, their look-ups fetched together). Until
  // then page may only grow at its end, and holds up to label_room() units
  // fewer than it will. Teaching a name puts them first.
  void label_later(std::u16string& page, std::int32_t id);
  void put_labels();
  std::size_t label_room() const { return label_room_; }

 private:
  // Open addressing with linear probing: one look-up per chat line, often
  // among hundreds of thousands of ids, so the index is one flat array.
  struct Entry {
    std::int32_t id;
    std::int32_t slot;  // -1: empty
  };
  // A slot's name in 16 bytes: short names (most) in place, longer ones in
  // the arena, so that a log with millions of characters holds no string
  // object per entry.
  struct Name {
    static constexpr std::uint32_t kInPlace = 6;
    std::uint32_t size;
    union {
      char16_t units[kInPlace];
      struct {
        std::uint32_t at;        // in arena_
        std::uint32_t capacity;  // units reserved there
      } spilled;
    };
  };
  static std::size_t home(std::int32_t id);
  std::size_t index_of(std::int32_t id) const;
  std::int32_t held_slot(std::int32_t id) const { return index_.empty() ? -1 : index_[index_of(id)].slot; }
  // Whether waiting name i is the first that waits for an id the index lacks.
  bool waits_new(std::size_t i) const;
  void grow();
  std::u16string_view name_of(const Name& n) const {
    return n.size <= Name::kInPlace ? std::u16string_view(n.units, n.size)
                                    : std::u16string_view(arena_.data() + n.spilled.at, n.size);
  }
  void set_name(Name& to, std::u16string_view n);
  void compact_arena();
  void enter(std::int32_t id, std::u16string_view n);
  // The same at place, where index_of(id) was before the names entered
  // since; still right unless one of those took it.
  void enter_at(std::int32_t id, std::u16string_view n, std::size_t place);
  // Puts the labels and enters the waiting names, in the order they were
  // taught.
  void settle() {
    if (label_count_ != 0 || waiting_count_ != 0) settle_waiting();
  }
  void settle_waiting();

  struct Waiting {
    std::int32_t id;
    std::uint32_t at;  // in waiting_names_
    std::uint32_t size;
    std::size_t place;  // in index_, found by settle()
  };
  // The last name waiting for id; nullptr where none waits.
  const Waiting* waiting_for(std::int32_t id) const;
  static constexpr std::size_t kWaiting = 16;
  std::array<Waiting, kWaiting> waiting_{};
  std::size_t waiting_count_ = 0;
  std::u16string waiting_names_;
  std::size_t longest_ = 0;  // units of the longest name taught

  struct Label {
    std::int32_t id;
    std::int32_t slot;
    std::size_t at;    // in label_page_, where it goes
    std::size_t size;  // units
  };
  static constexpr std::size_t kLabels = 16;
  std::array<Label, kLabels> labels_{};
  std::size_t label_count_ = 0;
  std::size_t label_room_ = 0;
  std::u16string* label_page_ = nullptr;

  std::vector<Name, LargePageAllocator<Name>> names_;  // by slot
  std::vector<Entry, LargePageAllocator<Entry>> index_;
  std::u16string arena_;
  std::size_t arena_unused_ = 0;  // units of names since replaced
};

// The names a reading thread learned from the lessons of its own stretch.
// The directory takes every lesson in file order, and the last name a lesson
// gave an id is the one it holds for that id until another lesson: a speaker
// learned earlier in the stretch is labelled there and then, without waiting
// for the directory's state. Lessons whose ids hang on that state (the own
// character, members beyond a list's ids) make it forget all it learned.
// A speaker it does not know is labelled later from the directory, so it may
// forget any: it keeps a fixed number of entries, a later id taking an
// earlier one's place, and never grows nor moves them.
class LearnedNames {
 public:
  void learn(std::int16_t packet, std::span<const std::int32_t> ids, std::span<const std::u16string> names);
  void forget();
  // As Directory::append_speaker_label, where the id was learned; false, and
  // out untouched, where it was not.
  bool append_speaker_label(std::u16string& out, std::int32_t id) const;

 private:
  struct Entry {
    std::int32_t id;
    std::uint32_t at;    // in names_
    std::uint32_t size;
    std::uint32_t since;  // the learning it is of: forgotten where not learning_
  };
  static constexpr unsigned kEntryBits = 12;
  void post(std::int32_t id, std::u16string_view n);
  static std::size_t slot_of(std::int32_t id) {
    return static_cast<std::size_t>((static_cast<std::uint32_t>(id) * 0x9E3779B97F4A7C15ull) >> (64 - kEntryBits));
  }

  std::vector<Entry> index_;  // 1 << kEntryBits from the first name on
  std::uint32_t learning_ = 1;
  bool any_ = false;  // entries of this learning
  std::u16string names_;
};

}  // namespace torv
