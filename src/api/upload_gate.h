// File: api/upload_gate.h
//
// One slot per (application, kind, user): a person's uploads run one at a time, and so do
// their file checks, while other people are never held up. A waiting request gives up when
// its context ends. Slots live as long as the process.
//
// Thread-safe.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "base/context.h"

namespace ks::api {

struct GateSlotState;

// Holds one slot until destroyed.
class GateSlot {
 public:
  explicit GateSlot(GateSlotState* state) : state_(state) {}
  GateSlot(GateSlot&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
  GateSlot& operator=(GateSlot&&) = delete;
  ~GateSlot();

 private:
  GateSlotState* state_;
};

// Waits for the slot of `kind` ("upload", "check") and `user_id` in application
// `generation`. Throws "KS3-5002" "the upload was stopped" when `ctx` ends first.
GateSlot TakeGate(const Context& ctx, uint64_t generation, std::string_view kind, int64_t user_id);

}  // namespace ks::api
