// What the render's reading threads hand the page thread for each packet
// read, in file order: a typed stream, written by RecordWriter and read by
// RecordReader, side by side here. Every packet read leaves a record, since
// the page check runs before each.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filter/packet_filter.h"

namespace torv {

// Where the own name or a speaker's name goes in lines built away from
// the pass's state; `at` counts UTF-16 units from the start of the packet's
// own text.
struct ChatHole {
  std::uint32_t at = 0;
  bool own = false;
  std::int32_t speaker = 0;
};

// The records of one stretch: their bytes, and the text that fragments and
// lessons refer to, in order.
struct RenderRecords {
  std::string bytes;
  std::u16string text;
  // The character ids the records will look up in the directory, in order:
  // a hint, so that the page thread can fetch them ahead of their use.
  std::vector<std::int32_t> touches;

  struct Mark {
    std::size_t bytes = 0;
    std::size_t units = 0;
    std::size_t touches = 0;
  };
  Mark mark() const { return {bytes.size(), text.size(), touches.size()}; }
  void append_tail(const RenderRecords& from, const Mark& m) {
    bytes.append(from.bytes, m.bytes);
    text.append(from.text, m.units);
    touches.insert(touches.end(), from.touches.begin() + static_cast<std::ptrdiff_t>(m.touches), from.touches.end());
  }
  void clear() {
    bytes.clear();
    text.clear();
    touches.clear();
  }
  void reserve(std::uint64_t stretch_bytes) { bytes.reserve(static_cast<std::size_t>(stretch_bytes)); }
  std::size_t held_bytes() const {
    return bytes.capacity() + text.capacity() * sizeof(char16_t) + touches.capacity() * sizeof(std::int32_t);
  }
};

enum class RecordKind : char {
  own_character = 'O',  // packet 511 set the own character
  packet = 'P',         // a packet to show, as its text
  fragment = 'F',       // a packet's lines, built already, with holes
  lesson = 'L',         // what the directory learns from the packet whose record follows
  kept = 'K',           // a packet shown that adds no text
  skipped = 'S',        // a packet read and not shown
};

class RecordWriter {
 public:
  explicit RecordWriter(RenderRecords& r) : r_(r) {}

  void own_character(const OwnCharacter& own);
  void packet(std::int16_t port, std::string_view pa);
  // The packet's lines are the text appended to r.text since `text_before`.
  void fragment(std::size_t text_before, const std::vector<ChatHole>& holes);
  void lesson(std::int16_t packet, const std::vector<std::int32_t>& ids, const std::vector<std::u16string>& names);
  void kept() { r_.bytes.push_back(static_cast<char>(RecordKind::kept)); }
  void skipped() { r_.bytes.push_back(static_cast<char>(RecordKind::skipped)); }

 private:
  template <class T>
  void put(T v) {
    r_.bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  RenderRecords& r_;
};

struct Record {
  RecordKind kind;
  OwnCharacter own;          // own_character
  std::int16_t port = 0;     // packet
  std::string_view pa;       // packet
  std::u16string_view text;  // fragment: the lines' text
  std::vector<ChatHole> holes;  // fragment
  std::int16_t packet = 0;                // lesson
  std::vector<std::int32_t> ids;          // lesson
  std::vector<std::u16string_view> names;  // lesson
};

class RecordReader {
 public:
  explicit RecordReader(const RenderRecords& r)
      : p_(r.bytes.data()), end_(p_ + r.bytes.size()), text_(r.text.data()) {}
  // The next record into rec; false at the end. rec's views point into the
  // records and its vectors keep their buffers from call to call.
  bool next(Record& rec);

 private:
  template <class T>
  T take() {
    T v;
    std::memcpy(&v, p_, sizeof v);
    p_ += sizeof v;
    return v;
  }
  const char* p_;
  const char* end_;
  const char16_t* text_;
};

}  // namespace torv
