// File: manager/busy_slot.h
//
// The Manager's one long operation at a time: the busy slot holds the name of the operation
// under way ("upload", "upgrade", "back", "remove", "restore" or "certificate"), empty when
// none. Long operations take it with Begin (or a BusyHold) and give it back when they end;
// other pages read it with Now to refuse their own work.
//
// Thread-safe: every call takes the slot's own lock, held for the copy or the swap only.
//
// Example:
//   BusyHold hold(m.busy(), "upload");
//   if (!hold) return WriteError(call, Fail("KS3-5009"));
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

namespace ks::manager {

inline constexpr std::string_view kBusyRestore = "restore";
inline constexpr std::string_view kBusyUpgrade = "upgrade";
inline constexpr std::string_view kBusyBack = "back";
inline constexpr std::string_view kBusyCertificate = "certificate";

class BusySlot {
 public:
  // True when the slot was free and now holds `name`; false when another operation holds it.
  bool Begin(std::string_view name) {
    std::lock_guard lock(mu_);
    if (!name_.empty()) return false;
    name_ = name;
    return true;
  }
  // Empties the slot.
  void End() {
    std::lock_guard lock(mu_);
    name_.clear();
  }
  // The name of the operation under way; empty when none.
  std::string Now() const {
    std::lock_guard lock(mu_);
    return name_;
  }

 private:
  mutable std::mutex mu_;
  std::string name_;  // guarded by mu_
};

// Holds the slot for a scope when it was free; gives it back on every way out.
class BusyHold {
 public:
  BusyHold(BusySlot& slot, std::string_view name) : slot_(slot), held_(slot.Begin(name)) {}
  ~BusyHold() { Release(); }
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;
  explicit operator bool() const { return held_; }
  // Gives the slot back now, when held; the destructor then does nothing.
  void Release() {
    if (held_.exchange(false)) slot_.End();
  }

 private:
  BusySlot& slot_;
  std::atomic<bool> held_;
};

}  // namespace ks::manager
