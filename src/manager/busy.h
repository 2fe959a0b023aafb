// File: manager/busy.h
//
// The Manager's one slot for long operations: a restore, an upgrade, a return to the previous
// version, a package upload or removal, or a certificate change. Whoever takes it names the
// operation ("restore", "upgrade", "back", "upload", "remove", "certificate"); a second taker
// meanwhile is refused with KS3-5009, so that no two of them work on the data folder or the
// settings file at once. The holder gives the slot back by dropping its `BusyHold`.
//
// Thread-safe: the word is under the slot's own lock.
//
// Example:
//   BusyHold hold = m.busy().Begin("restore");  // throws KS3-5009 while another holds it
//   ... the restore ...
//   // the slot is free again when `hold` goes out of scope
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace ks::manager {

inline constexpr std::string_view kBusyRestore = "restore";
inline constexpr std::string_view kBusyUpgrade = "upgrade";
inline constexpr std::string_view kBusyBack = "back";
inline constexpr std::string_view kBusyCertificate = "certificate";

class BusySlot;

// A taken slot; moving it moves the hold, destroying it gives the slot back.
class BusyHold {
 public:
  BusyHold(BusyHold&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)) {}
  BusyHold& operator=(BusyHold&& other) noexcept;
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;
  ~BusyHold() { Release(); }

  // Gives the slot back now; later calls do nothing.
  void Release();

 private:
  friend class BusySlot;
  explicit BusyHold(BusySlot* slot) : slot_(slot) {}
  BusySlot* slot_;
};

class BusySlot {
 public:
  // Takes the slot for `operation`. Throws KS3-5009 (no detail) while another holds it.
  BusyHold Begin(std::string_view operation);
  // The operation holding the slot; empty when free.
  std::string Now() const;

 private:
  friend class BusyHold;
  void End();

  mutable std::mutex mu_;
  std::string word_;  // guarded by mu_
};

}  // namespace ks::manager
