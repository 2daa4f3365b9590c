// How many processors this process may run on.
#pragma once

namespace torv {

// The processors of the process's affinity mask where the system says, else
// the machine's; at least 1. `taskset -c 0` makes it 1, so a pass held to
// one processor does not start threads that only take turns on it.
unsigned usable_processors();

}  // namespace torv
