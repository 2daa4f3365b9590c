// A pass of the driver's own, apart from the filter, for the tests that hold
// a split pass to one pass from the start.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "log/hex.h"
#include "log/packet_ids.h"
#include "pass/stretch_pass.h"

namespace torv::stretch_pass_test {

// A pass of the driver's own, apart from the filter: each packet read leaves
// its id and the State at it; packet 511 sets the State to its length, so
// every stretch's output depends on the State it began with until it meets
// one. What the calling thread is handed, in order, must be what one reader
// of the whole file sees.
struct Seen {
  std::int16_t id;
  std::size_t state;
  bool operator==(const Seen&) const = default;
};
struct EchoOutput {
  std::vector<Seen> seen;
  using Mark = std::size_t;
  Mark mark() const { return seen.size(); }
  void append_tail(const EchoOutput& from, Mark m) { seen.insert(seen.end(), from.seen.begin() + m, from.seen.end()); }
  void clear() { seen.clear(); }
  void reserve(std::uint64_t) {}
  std::size_t held_bytes() const { return seen.capacity() * sizeof(Seen); }
};
struct Count {
  std::uint64_t packets = 0;
  Count& operator+=(const Count& o) {
    packets += o.packets;
    return *this;
  }
  Count since(const Count& earlier) const { return {packets - earlier.packets}; }
};
struct EchoWork {
  using State = std::size_t;
  using Counters = Count;
  using Output = EchoOutput;
  using Scratch = NoScratch;
  static constexpr bool kWritesLog = false;
  static constexpr bool state_changes_output = true;
  bool calling_thread_reads = false;
  // A calling thread slower than its worker: the worker runs ahead and
  // claims regions the calling thread would have read.
  bool slow_accept = false;

  void read(StretchReading<EchoWork>& r) const {
    r.next_packet();
    const std::string& pa = r.cursor.pa;
    const std::int16_t id = pa.size() >= 4 ? hex_to_integer(std::string_view(pa).substr(0, 4)) : -1;
    if (id == packet_id::kOwnCharacter) {
      r.stretch.state = pa.size();
      r.stretch.state_set = true;
    }
    r.stretch.out.seen.push_back({id, r.stretch.state});
    ++r.stretch.counters.packets;
  }
  bool accept(const Stretch<EchoWork>& s) {
    if (slow_accept) std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (s.end < last_end) order_kept = false;
    last_end = s.end;
    seen.insert(seen.end(), s.out.seen.begin(), s.out.seen.end());
    return true;
  }
  std::vector<Seen> seen;
  std::uint64_t last_end = 0;
  bool order_kept = true;
};

}  // namespace torv::stretch_pass_test
