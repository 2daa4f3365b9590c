// A view's line put together in a buffer of its own and appended to the page
// in one piece (or a few, where the line is long or the state appends to the
// page itself): an append to the page for each part cost more than the parts.
#pragma once

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "log/field_cursor.h"

namespace torv {

// A short text kept in a fixed room, so that it is copied in one move of
// the whole room whatever its length.
struct Piece {
  static constexpr std::size_t kRoom = 16;
  char16_t units[kRoom]{};
  std::size_t size = 0;
  template <std::size_t N>
  constexpr Piece(const char16_t (&text)[N]) : size(N - 1) {  // not explicit: the tables are literals
    static_assert(N - 1 <= kRoom);
    for (std::size_t i = 0; i < size; ++i) units[i] = text[i];
  }
};

// kAnyLength: the line may hold any number of strings and pieces, and the
// buffer is flushed where it has no room for the next; else it holds at
// most two strings and eight pieces (a chat line) and needs no such check.
template <bool kAnyLength>
class LineBuffer {
 public:
  explicit LineBuffer(std::u16string& out) : out_(out) {}
  void put(const Piece& p) {
    if constexpr (kAnyLength) {
      if (room() < Piece::kRoom) flush();
    }
    std::memcpy(at_, p.units, sizeof p.units);
    at_ += p.size;
  }
  // A text of any length (a name the directory holds).
  void put(std::u16string_view text)
    requires kAnyLength
  {
    if (room() < text.size()) flush();
    if (text.size() > room()) {
      out_.append(text);
      return;
    }
    std::memcpy(at_, text.data(), text.size() * sizeof(char16_t));
    at_ += text.size();
  }
  // The units of the string at c; returns how many.
  std::size_t put_str(FieldCursor& c) {
    if constexpr (kAnyLength) {
      if (room() < FieldCursor::kMaxStrUnits) flush();
    }
    const std::size_t n = c.read_str(at_);
    at_ += n;
    return n;
  }
  // out with everything put so far.
  std::u16string& flush() {
    out_.append(units_, static_cast<std::size_t>(at_ - units_));
    at_ = units_;
    return out_;
  }

 private:
  std::size_t room() const { return static_cast<std::size_t>(std::end(units_) - at_); }

  std::u16string& out_;
  char16_t units_[2 * FieldCursor::kMaxStrUnits + 8 * Piece::kRoom];
  char16_t* at_ = units_;
};

}  // namespace torv
