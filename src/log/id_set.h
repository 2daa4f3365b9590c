// A set of packet ids: one bit for each of the 65536.
#pragma once

#include <array>
#include <cstdint>

namespace torv {

class IdSet {
 public:
  static IdSet all() {
    IdSet s;
    s.bits_.fill(~std::uint64_t{0});
    return s;
  }
  bool has(std::int16_t id) const {
    const auto u = static_cast<std::uint16_t>(id);
    return (bits_[u >> 6] >> (u & 63)) & 1;
  }
  void add(std::int16_t id) {
    const auto u = static_cast<std::uint16_t>(id);
    bits_[u >> 6] |= std::uint64_t{1} << (u & 63);
  }
  void remove(std::int16_t id) {
    const auto u = static_cast<std::uint16_t>(id);
    bits_[u >> 6] &= ~(std::uint64_t{1} << (u & 63));
  }

 private:
  std::array<std::uint64_t, 1024> bits_{};
};

}  // namespace torv
