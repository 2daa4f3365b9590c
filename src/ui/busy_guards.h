// Scope guards for the window's commands: the busy flag, the busy pointer
// and the controls locked for a pass, reset however the command ends.
#pragma once

#include "ui/toolkit.h"

namespace torv {

// Clears the busy flag however the command ends.
struct BusyGuard {
  bool& flag;
  explicit BusyGuard(bool& f) : flag(f) { flag = true; }
  ~BusyGuard() { flag = false; }
};

// The busy pointer from here to the end of the scope, however it ends.
struct BusyPointer {
  Toolkit& tk;
  explicit BusyPointer(Toolkit& t) : tk(t) { tk.set_busy_pointer(true); }
  ~BusyPointer() { tk.set_busy_pointer(false); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// Every control but exit and the close box takes no input while a pass runs:
// clicks are dropped, not queued for later.
struct PassLock {
  Toolkit& tk;
  explicit PassLock(Toolkit& t) : tk(t) { tk.set_pass_running(true); }
  ~PassLock() { tk.set_pass_running(false); }
  PassLock(const PassLock&) = delete;
  PassLock& operator=(const PassLock&) = delete;
};

}  // namespace torv
