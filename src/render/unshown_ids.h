// The ids no view shows and the directory pre-pass does not learn from: a
// packet of one only counts as kept.
#pragma once

#include "log/id_set.h"
#include "render/render_state.h"

namespace torv {

// Removes from ids every id that a view or the directory pre-pass reads.
void remove_shown_ids(IdSet& ids);
// Removes from ids every id that the view or the directory pre-pass reads:
// the view's other packets then need not be handed to the page thread.
void remove_ids_read_in(View view, IdSet& ids);

}  // namespace torv
