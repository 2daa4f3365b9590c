// Where the packets of a hex stream end, as the reader cuts them.
#pragma once

#include <cstdint>
#include <string_view>

#include "log/hex.h"

namespace torv {

// Follows the length prefixes of hex text fed in pieces, as the reader reads
// them: a length of four characters (read as hex_to_integer reads them),
// then twice that many characters of body.
class FramingWalk {
 public:
  void feed(std::string_view hex) {
    while (!hex.empty() && !dropped_) {
      if (body_ > 0) {
        const std::uint64_t k = body_ < hex.size() ? body_ : hex.size();
        body_ -= k;
        hex.remove_prefix(static_cast<std::size_t>(k));
        continue;
      }
      if (held_ == 0 && hex.size() >= 4) {
        whole_packets(hex);
        continue;
      }
      while (held_ < 4 && !hex.empty()) {
        length_[held_++] = hex.front();
        hex.remove_prefix(1);
      }
      if (held_ < 4) return;
      held_ = 0;
      start_body(hex_to_integer(std::string_view(length_, 4)));
    }
  }
  // True when what was fed ends where a packet ends (or was dropped from a
  // length with the top bit set on): the reader then needs no further line.
  bool at_end_of_packet() const { return dropped_ || (body_ == 0 && held_ == 0); }

 private:
  void start_body(std::int16_t length) {
    if (length < 0) dropped_ = true;  // the reader drops the rest
    else body_ = 2 * static_cast<std::uint64_t>(length);
  }
  // Packets one after the other, the common case, in a loop of their own:
  // hex is left with fewer than four characters, or with none and a body
  // still to come, or the rest dropped. The body is counted in a local, as
  // the text's bytes might otherwise be its own.
  void whole_packets(std::string_view& hex) {
    const char* p = hex.data();
    const std::size_t n = hex.size();
    std::size_t at = 0;
    std::uint64_t body = 0;
    do {
      const std::int16_t length = hex_to_integer(std::string_view(p + at, 4));
      at += 4;
      if (length < 0) {
        dropped_ = true;  // the reader drops the rest
        break;
      }
      body = 2 * static_cast<std::uint64_t>(length);
      if (n - at < body) {
        body -= n - at;
        at = n;
        break;
      }
      at += static_cast<std::size_t>(body);
      body = 0;
    } while (n - at >= 4);
    body_ = body;
    hex.remove_prefix(at);
  }

  std::uint64_t body_ = 0;  // characters of the current body still to come
  char length_[4] = {};     // a length prefix cut by the end of a piece
  std::size_t held_ = 0;
  bool dropped_ = false;
};

}  // namespace torv
