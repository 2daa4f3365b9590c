// The ids no view shows and the directory pre-pass does not learn from: a
// packet of one only counts as kept.
#pragma once

#include "log/id_set.h"

namespace torv {

// Removes from ids every id that a view or the directory pre-pass reads.
void remove_shown_ids(IdSet& ids);

}  // namespace torv
