// The save's short way for the packets the filter masks most often: what
// filter() would make of a packet, found from its text alone, without
// copying it or walking it through the whole filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "filter/filter_settings.h"
#include "filter/packet_filter.h"
#include "filter/pass_report.h"

namespace torv {

// none: filter() must decide. rewritten: string fields written anew.
enum class QuickFilter { none, unchanged, rewritten };

// The fields written anew, in order, and what the text becomes with them.
struct QuickChanges {
  static constexpr std::size_t kMax = 4;
  // Left uninitialised: made for every packet, read up to count.
  struct Change {
    std::size_t at;    // where the field replaced starts in the text
    std::size_t rest;  // where the text goes on behind it
    const char* field;
    std::size_t field_size;
    std::optional<Replacement> kind;  // none: the own name inside a message
  };
  Change changes[kMax];
  std::size_t count;
  char built[512];  // a new field that is not a placeholder

  // The text's parts between the fields and the new fields, in order, into
  // `pieces` (room for 2 * kMax + 1); returns how many.
  std::size_t pieces(std::string_view pa, std::string_view* out) const;
};

// For the packets where it can, what filter() would make of pa, a packet of
// id `packet` completed by a line of that server port; the tally would hold
// the changes' rewrites and nothing else (so with own null, the texts the
// own name is looked for in are left to filter()).
QuickFilter quick_filter(std::string_view pa, std::int16_t packet, const FilterSettings& settings,
                         std::int16_t server_port, const OwnCharacter* own, QuickChanges& changes);

}  // namespace torv
