/*
 * Lends the one slot as a movable hold: Begin stores the word, and the one non-null pointer left
 * after any moves calls End.
 */
#include "manager/busy.h"

#include "errcodes/error.h"

namespace ks::manager {

BusyHold& BusyHold::operator=(BusyHold&& other) noexcept {
  if (this != &other) {
    // The slot already held goes back first; overwriting its pointer would leave that slot taken.
    Release();
    slot_ = std::exchange(other.slot_, nullptr);
  }
  return *this;
}

void BusyHold::Release() {
  if (slot_ != nullptr) std::exchange(slot_, nullptr)->End();
}

BusyHold BusySlot::Begin(std::string_view operation) {
  std::lock_guard lock(mu_);
  if (!word_.empty()) throw Fail("KS3-5009");
  word_ = operation;
  return BusyHold(this);
}

std::string BusySlot::Now() const {
  std::lock_guard lock(mu_);
  return word_;
}

void BusySlot::End() {
  std::lock_guard lock(mu_);
  word_.clear();
}

}  // namespace ks::manager
