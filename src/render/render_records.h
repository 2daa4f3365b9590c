// What the render's reading threads hand the page thread for each packet
// read, in file order: a typed stream, written by RecordWriter and read by
// RecordReader, side by side here. Every packet read leaves a record, since
// the page check runs before each.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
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

// The records' bytes. A record is a few bytes put in for every packet, and a
// string's append is a call into the library each time (the growth is not
// inline): here a piece is copied inline, and room is never cleared first.
class RecordBytes {
 public:
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  const char* data() const { return data_.get(); }
  char* data() { return data_.get(); }
  void append(const char* p, std::size_t n) {
    if (capacity_ - size_ < n) grow(size_ + n);
    if (n != 0) std::memcpy(data_.get() + size_, p, n);
    size_ += n;
  }
  void append(std::string_view piece) { append(piece.data(), piece.size()); }
  void push_back(char c) { append(&c, 1); }
  void clear() { size_ = 0; }
  void reserve(std::size_t n) {
    if (n > capacity_) grow(n);
  }

 private:
  void grow(std::size_t at_least) {
    const std::size_t room = std::max(at_least, 2 * capacity_);
    std::unique_ptr<char[]> bigger(new char[room]);
    if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = room;
  }
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The records of one stretch: their bytes, and the text that fragments and
// lessons refer to, in order.
struct RenderRecords {
  RecordBytes bytes;
  std::u16string text;
  // The character ids the records will look up in the directory, in order:
  // a hint, so that the page thread can fetch them ahead of their use.
  std::vector<std::int32_t> touches;
  // Where the last record is a quiet one that more packets may join; a mark
  // ends it, so that the part behind the mark counts its own.
  static constexpr std::size_t kNoQuiet = static_cast<std::size_t>(-1);
  mutable std::size_t quiet_at = kNoQuiet;

  struct Mark {
    std::size_t bytes = 0;
    std::size_t units = 0;
    std::size_t touches = 0;
  };
  Mark mark() const {
    quiet_at = kNoQuiet;
    return {bytes.size(), text.size(), touches.size()};
  }
  void append_tail(const RenderRecords& from, const Mark& m) {
    bytes.append(from.bytes.data() + m.bytes, from.bytes.size() - m.bytes);
    text.append(from.text, m.units);
    touches.insert(touches.end(), from.touches.begin() + static_cast<std::ptrdiff_t>(m.touches), from.touches.end());
    quiet_at = kNoQuiet;
  }
  void clear() {
    quiet_at = kNoQuiet;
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
  quiet = 'Q',          // packets in a row that add no text: some shown, the others not
  name_lines = 'N',     // a packet's candidate lines of the name view, with holes
};

// A candidate line of the name view: shown where its match text holds the
// own name. Units of text and holes are taken in order.
struct NameLine {
  std::uint32_t match_units = 0;
  std::uint32_t units = 0;
  std::uint32_t holes = 0;
};

class RecordWriter {
 public:
  explicit RecordWriter(RenderRecords& r) : r_(r) {}

  void own_character(const OwnCharacter& own);
  void packet(std::int16_t port, std::string_view pa);
  // The packet's lines are the text appended to r.text since `text_before`.
  void fragment(std::size_t text_before, const std::vector<ChatHole>& holes);
  // The lines' match texts and texts are in r.text, in order; their holes in order.
  void name_lines(const std::vector<NameLine>& lines, const std::vector<ChatHole>& holes);
  void lesson(std::int16_t packet, const std::vector<std::int32_t>& ids, const std::vector<std::u16string>& names);
  // A packet shown that adds no text, and one read and not shown.
  void kept() { quiet(1); }
  void skipped() { quiet(0); }

 private:
  // Inline: most packets of a view add to the quiet record before them.
  void quiet(std::uint32_t kept) {
    if (r_.quiet_at == RenderRecords::kNoQuiet || r_.quiet_at + kQuietBytes != r_.bytes.size()) return new_quiet(kept);
    char* at = r_.bytes.data() + r_.quiet_at + 1;
    std::uint32_t counts[2];
    std::memcpy(counts, at, sizeof counts);
    counts[0] += kept;
    counts[1] += 1;
    std::memcpy(at, counts, sizeof counts);
  }
  static constexpr std::size_t kQuietBytes = 1 + 2 * sizeof(std::uint32_t);
  void new_quiet(std::uint32_t kept);
  void put_holes(const std::vector<ChatHole>& holes);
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
  std::vector<ChatHole> holes;  // name_lines (all lines' in order)
  // fragment: its holes as they are in the records (see RecordReader::hole)
  const char* packed_holes = nullptr;
  std::uint32_t hole_count = 0;
  struct Candidate {
    std::u16string_view match;
    std::u16string_view text;
    std::uint32_t holes = 0;
  };
  std::vector<Candidate> candidates;  // name_lines
  std::uint32_t kept = 0;                 // quiet: packets shown
  std::uint32_t packets = 0;              // quiet: all of them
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
  // Hole i of a fragment's packed holes: read where it is used, not copied
  // out first.
  static ChatHole hole(const char* packed, std::uint32_t i) {
    const char* p = packed + std::size_t{i} * kHoleBytes;
    ChatHole h;
    std::memcpy(&h.at, p, sizeof h.at);
    h.own = p[sizeof h.at] != 0;
    std::memcpy(&h.speaker, p + sizeof h.at + 1, sizeof h.speaker);
    return h;
  }
  static constexpr std::size_t kHoleBytes = 2 * sizeof(std::uint32_t) + 1;

 private:
  void take_holes(Record& rec);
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

// Inline: the page thread reads a record for every packet.
inline void RecordReader::take_holes(Record& rec) {
  const auto holes = take<std::uint32_t>();
  rec.holes.clear();
  for (std::uint32_t i = 0; i < holes; ++i) {
    ChatHole h;
    h.at = take<std::uint32_t>();
    h.own = *p_++ != 0;
    h.speaker = take<std::int32_t>();
    rec.holes.push_back(h);
  }
}

inline bool RecordReader::next(Record& rec) {
  if (p_ >= end_) return false;
  rec.kind = static_cast<RecordKind>(*p_++);
  switch (rec.kind) {
    case RecordKind::own_character: {
      rec.own.myid = take<std::int32_t>();
      const auto units = take<std::uint32_t>();
      rec.own.myname.resize(units);
      std::memcpy(rec.own.myname.data(), p_, 2 * std::size_t{units});
      p_ += 2 * std::size_t{units};
      return true;
    }
    case RecordKind::packet: {
      rec.port = take<std::int16_t>();
      const auto size = take<std::uint32_t>();
      rec.pa = std::string_view(p_, size);
      p_ += size;
      return true;
    }
    case RecordKind::fragment: {
      const auto units = take<std::uint32_t>();
      rec.hole_count = take<std::uint32_t>();
      rec.packed_holes = p_;
      p_ += rec.hole_count * kHoleBytes;
      rec.text = std::u16string_view(text_, units);
      text_ += units;
      return true;
    }
    case RecordKind::name_lines: {
      const auto lines = take<std::uint32_t>();
      rec.candidates.resize(lines);
      for (Record::Candidate& c : rec.candidates) {
        const auto match = take<std::uint32_t>();
        const auto units = take<std::uint32_t>();
        c.holes = take<std::uint32_t>();
        c.match = std::u16string_view(text_, match);
        c.text = std::u16string_view(text_ + match, units);
        text_ += match + std::size_t{units};
      }
      take_holes(rec);
      return true;
    }
    case RecordKind::lesson: {
      rec.packet = take<std::int16_t>();
      const auto ids = take<std::uint32_t>();
      rec.ids.resize(ids);
      if (ids) std::memcpy(rec.ids.data(), p_, ids * sizeof(std::int32_t));
      p_ += ids * sizeof(std::int32_t);
      const auto names = take<std::uint32_t>();
      rec.names.clear();
      for (std::uint32_t i = 0; i < names; ++i) {
        const auto units = take<std::uint32_t>();
        rec.names.emplace_back(text_, units);
        text_ += units;
      }
      return true;
    }
    case RecordKind::quiet:
      rec.kept = take<std::uint32_t>();
      rec.packets = take<std::uint32_t>();
      return true;
  }
  return false;
}

}  // namespace torv
