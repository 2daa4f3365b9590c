// The 17 filter boxes: 0 off, 1 on, 2 shown grey. Only 0 counts as off.
#pragma once

#include <array>
#include <cstdint>

namespace torv {

namespace box {
constexpr int kOpen = 0;
constexpr int kPartner = 1;
constexpr int kParty = 3;
constexpr int kRing = 4;
constexpr int kWhisper = 5;
constexpr int kChatRoom = 6;
constexpr int kJob = 8;
constexpr int kPrivacy = 11;
constexpr int kOwnName = 12;
constexpr int kShout = 13;
constexpr int kPlaced = 14;
constexpr int kCount = 17;
}  // namespace box

struct FilterSettings {
  std::array<int, box::kCount> value{1, 1, 2, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 1, 1, 2, 2};

  bool off(int index) const { return value[static_cast<std::size_t>(index)] == 0; }
};

}  // namespace torv
