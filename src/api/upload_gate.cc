/*
 * Hands out one busy flag per generation, kind and user. TakeGate finds or creates the flag's
 * state in a table, waits until it is free and returns a GateSlot, whose destructor clears the
 * flag and wakes one waiter. The table's mutex covers only the lookup, so waiting on one slot does
 * not block others.
 */
#include "api/upload_gate.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "errcodes/error.h"

namespace ks::api {

struct GateSlotState {
  std::mutex mu;
  std::condition_variable_any freed;
  bool busy = false;  // guarded by mu
};

namespace {

struct GateTable {
  std::mutex mu;
  std::map<std::tuple<uint64_t, std::string, int64_t>, std::unique_ptr<GateSlotState>, std::less<>>
      slots;  // guarded by mu
};

GateSlotState& SlotOf(uint64_t generation, std::string_view kind, int64_t user_id) {
  static auto* table = new GateTable();
  std::lock_guard lock(table->mu);
  // Entries are never erased and each state sits behind a unique_ptr, so the reference stays valid
  // after the lock is released and the map grows.
  auto& slot = table->slots[{generation, std::string(kind), user_id}];
  if (!slot) slot = std::make_unique<GateSlotState>();
  return *slot;
}

}  // namespace

GateSlot::~GateSlot() {
  if (state_ == nullptr) return;
  {
    std::lock_guard lock(state_->mu);
    state_->busy = false;
  }
  state_->freed.notify_one();
}

GateSlot TakeGate(const Context& ctx, uint64_t generation, std::string_view kind, int64_t user_id) {
  GateSlotState& state = SlotOf(generation, kind, user_id);
  std::unique_lock lock(state.mu);
  std::stop_token stop = ctx.stop_token();
  // The wait ends when the slot is free or the context stops; if both hold, the slot is still
  // taken.
  state.freed.wait(lock, stop, [&state] { return !state.busy; });
  if (state.busy) throw ks::Fail("KS3-5002", "the upload was stopped");
  state.busy = true;
  return GateSlot(&state);
}

}  // namespace ks::api
