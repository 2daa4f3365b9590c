#include "log/temporary_files.h"

#include <atomic>
#include <cstring>

#include "log/file.h"

namespace torv {
namespace {

// Fixed places, so that a signal handler reads them without locks or memory
// that may be in the middle of being changed.
constexpr int kSlots = 16;
constexpr std::size_t kPathBytes = 4096;

enum State : int { kFree, kFilling, kNamed };

struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathBytes];
};

Slot slots[kSlots];

}  // namespace

TemporaryName::TemporaryName(const std::string& path) : slot_(-1) {
  if (path.size() >= kPathBytes) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(kNamed, std::memory_order_release);
    slot_ = i;
    return;
  }
}

TemporaryName::~TemporaryName() {
  if (slot_ >= 0) slots[slot_].state.store(kFree, std::memory_order_release);
}

void remove_temporary_files() {
  for (auto& s : slots) {
    if (s.state.load(std::memory_order_acquire) == kNamed) remove_file_now(s.path);
  }
}

void remove_temporary_files_on_signals() { on_stop_signals(&remove_temporary_files); }

}  // namespace torv
