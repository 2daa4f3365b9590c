// How a pass, or a part of one, ended: ok, or failed and why. A stretch, a
// whole pass, a save and a render all carry it the same way. Not ok until
// the code that did the work says so, so that no result claims a success
// nobody reached.
#pragma once

#include <string>
#include <utility>

namespace torv {

struct Outcome {
  bool ok = false;
  std::string error;  // why it failed; empty while ok

  void fail(std::string why) {
    ok = false;
    error = std::move(why);
  }
};

}  // namespace torv
