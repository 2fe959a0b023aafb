/*
 * Limits how many GateSlot objects exist at once in the process, both in total and per caller. The
 * constructor polls one shared Gate until it can take a slot, and the destructor gives the slot
 * back; both change the free count and the per-caller map under the same mutex.
 */
#include <absl/time/clock.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "plugin/errors.h"
#include "resultarea/area.h"
#include "resultarea/internal.h"

namespace ks::resultarea {

int GateCapacity(unsigned processors) {
  // With 32 processors half is 16 and the capacity 4; with 4, or with 0 when the count is unknown,
  // the floors give 2.
  const int half = std::max(2, static_cast<int>(processors / 2));
  return std::max(2, half / 4);
}

namespace internal {
namespace {

constexpr absl::Duration kGateWait = absl::Seconds(5);
constexpr auto kGatePoll = std::chrono::milliseconds(20);
constexpr const char kEarlierQueries[] =
    "earlier queries that ran past their time limit are still finishing; try again in a minute";

struct Gate {
  std::mutex mu;
  int free = ProcessGateCapacity();      // guarded by mu
  std::map<std::string, int> by_caller;  // guarded by mu
};

Gate& TheGate() {
  static Gate* gate = new Gate();  // process-wide, never destroyed
  return *gate;
}

std::string CallerOf(const Context& ctx) {
  if (!ctx.user().empty()) return ctx.user();
  return "bg:" + ctx.job();
}

}  // namespace

int ProcessGateCapacity() {
  static const int kCapacity = GateCapacity(std::thread::hardware_concurrency());
  return kCapacity;
}

int ProcessGateFree() {
  Gate& gate = TheGate();
  std::lock_guard lock(gate.mu);
  return gate.free;
}

GateSlot::GateSlot(const Context& ctx) : caller_(CallerOf(ctx)) {
  Gate& gate = TheGate();
  // One below the capacity, so a single caller cannot hold every slot.
  const int per_caller = std::max(ProcessGateCapacity() - 1, 1);
  const absl::Time give_up = absl::Now() + kGateWait;
  while (true) {
    {
      std::lock_guard lock(gate.mu);
      int& held = gate.by_caller[caller_];
      if (held < per_caller && gate.free > 0) {
        --gate.free;
        ++held;
        return;
      }
      // The lookup above inserts a zero entry; erasing it keeps callers that only wait out of the
      // map.
      if (held == 0) gate.by_caller.erase(caller_);
    }
    // Waiting happens outside the lock, or no destructor could return a slot meanwhile.
    if (ctx.Done() || absl::Now() >= give_up) throw plugin::SourceBusyError(kEarlierQueries);
    std::this_thread::sleep_for(kGatePoll);
  }
}

GateSlot::~GateSlot() {
  Gate& gate = TheGate();
  std::lock_guard lock(gate.mu);
  ++gate.free;
  if (--gate.by_caller[caller_] < 1) gate.by_caller.erase(caller_);
}

}  // namespace internal
}  // namespace ks::resultarea
