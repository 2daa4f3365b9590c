// The per-packet filter: removes the packets of switched-off chat
// categories, masks personal data while the privacy box is off and the own
// name inside messages while the own-name box is off.
#pragma once

#include <cstdint>
#include <string>

#include "filter/filter_settings.h"
#include "filter/pass_report.h"
#include "log/field_cursor.h"
#include "log/hex.h"
#include "log/packet_ids.h"

namespace torv {

// What the filter learns from packet 511; the last one seen wins.
struct OwnCharacter {
  std::int32_t myid = 0;
  std::u16string myname = u"不明";
  bool operator==(const OwnCharacter&) const = default;
};

// Works on cursor.pa in place and returns it: unchanged, rewritten, or empty
// for a packet to remove. server_port is that of the line that completed the
// packet. With a tally, says what it removed and rewrote, and how often the
// own name as received still stands in the texts the name-in-text view
// searches.
const std::string& filter(FieldCursor& cursor, const FilterSettings& settings, std::int16_t server_port,
                          OwnCharacter& own, PacketTally* tally = nullptr);

// True for a packet text of packet 511, the one that sets the own character.
inline bool is_own_character_packet(std::string_view pa) {
  return pa.size() >= 4 && hex_to_integer(pa) == packet_id::kOwnCharacter;
}

}  // namespace torv
