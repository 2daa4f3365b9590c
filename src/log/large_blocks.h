// Memory of long lines.
#pragma once

namespace torv {

// Blocks of a few MiB and more (a long line's buffers) come straight from
// the system and go back to it when freed, instead of staying in the
// allocator's pools (one per reading thread), where each long line read on
// another thread would keep its memory. Called once at start.
void return_large_blocks_to_the_system();

}  // namespace torv
