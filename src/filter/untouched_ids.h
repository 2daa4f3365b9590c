// The packet ids that the filter leaves exactly as they are under given
// settings, whatever their fields and port hold, without learning anything:
// a line made only of such packets can go to the output as it was read.
#pragma once

#include <string_view>

#include "filter/filter_settings.h"
#include "filter/packet_filter.h"
#include "log/hex.h"
#include "log/id_set.h"
#include "log/packet_ids.h"

namespace torv {

IdSet untouched_ids(const FilterSettings& settings);

// Takes out of the set the packets whose texts a report looks for the own
// name in: they must be read even where the filter leaves them.
inline void read_own_name_texts(IdSet& set) {
  set.remove(packet_id::kOpenChatReceived);
  set.remove(packet_id::kSystemMessage03ED);
  set.remove(packet_id::kEventDialogue);
}

// The filter, where the packet's id is not in `untouched` (the set of the
// same settings); the others it would leave as they are (and a tally empty).
inline void filter_touched(const IdSet& untouched, FieldCursor& cursor, const FilterSettings& settings,
                           std::int16_t server_port, OwnCharacter& own, PacketTally* tally = nullptr) {
  if (!untouched.has(hex_to_integer(std::string_view(cursor.pa).substr(0, 4)))) {
    filter(cursor, settings, server_port, own, tally);
  } else if (tally) {
    tally->clear();
  }
}

}  // namespace torv
