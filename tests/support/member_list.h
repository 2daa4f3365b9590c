// A member list packet for the tests: ids and names given apart, so that a
// test can give more names than ids; the lists between them each hold one
// entry.
#pragma once

#include <cstdint>
#include <vector>

#include "log/packet_ids.h"
#include "log_generator.h"

namespace torv::test {

inline gen::PacketBuilder member_list(const std::vector<std::int32_t>& ids, const std::vector<const char*>& names) {
  gen::PacketBuilder b(packet_id::kMemberList);
  b.dword(0).byte(static_cast<std::uint8_t>(ids.size()));
  for (auto i : ids) b.dword(i);
  b.byte(1).dword(5).byte(0).byte(2).byte(1).byte(1);
  for (int k = 0; k < 7; ++k) b.byte(1).word(3);
  b.byte(static_cast<std::uint8_t>(names.size()));
  for (auto n : names) b.str(n);
  return b;
}

}  // namespace torv::test
