// Scope guards for the window's commands: the busy flag and the busy
// pointer, reset however the command ends.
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

}  // namespace torv
