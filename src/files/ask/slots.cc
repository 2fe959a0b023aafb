/*
 * Keeps the counts of running queries under one mutex and decides who may start, who waits and who
 * is refused. Take reserves a slot before the query's thread starts; its caller then waits in
 * AwaitOrMarkLate, which moves the slot from the in-time count to the late one if the context ends
 * first. The query's thread ends with Give, passing the late flag it read under the same mutex, so
 * that the count lowered is the one that was raised.
 */
#include "files/ask/slots.h"

#include <chrono>

namespace ks::files::ask {
namespace {

constexpr int kMaxInTime = 6;
constexpr int kMaxPerPerson = 3;
constexpr int kMaxTotal = 13;  // in time plus late, for a person who holds a slot already
constexpr int kCrowded = 8;    // from here on only people without a slot are granted one
constexpr int kMaxLatePerPerson = 3;
constexpr int kCrowdedLate = 8;
constexpr int kMaxBackground = 6;
constexpr int kMaxBackgroundLate = 6;

bool IsBackground(const std::string& person) {
  return person.size() >= 3 && person.compare(0, 3, "bg:") == 0;
}

int Get(const std::map<std::string, int>& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? 0 : it->second;
}

// An entry goes when it reaches zero, so the maps hold only people with a count; a missing key is
// left alone.
void Decrement(std::map<std::string, int>& map, const std::string& key) {
  auto it = map.find(key);
  if (it != map.end() && --it->second < 1) map.erase(it);
}

std::chrono::system_clock::time_point ToChrono(absl::Time t) { return absl::ToChronoTime(t); }

// Waits on `cv` until `ready` or the context ends; true when ready.
template <class Ready>
bool WaitFor(std::condition_variable_any& cv, std::unique_lock<std::mutex>& lock,
             const Context& ctx, Ready ready) {
  std::stop_token stop = ctx.stop_token();
  // Without a deadline the untimed wait is used, so an infinite time is never converted to a clock
  // time.
  if (ctx.deadline() == absl::InfiniteFuture()) return cv.wait(lock, stop, ready);
  return cv.wait_until(lock, stop, ToChrono(ctx.deadline()), ready);
}

}  // namespace

StillFinishingError::StillFinishingError()
    : Unavailable(
          "earlier queries that ran past their time limit are still finishing; try again in a "
          "minute") {}

std::string PersonOf(const Context& ctx) {
  if (!ctx.user().empty()) return ctx.user();
  return "bg:" + ctx.job();
}

void QuerySlots::Take(const Context& ctx, const std::string& person) {
  bool background = IsBackground(person);
  std::unique_lock lock(mu_);
  for (;;) {
    Counts& c = counts_;
    int late = Get(c.late_by_person, person);
    // Tested again after each wake: a waiter whose own queries turn late meanwhile is refused
    // instead of waiting on.
    if (late >= kMaxLatePerPerson || (late >= 1 && c.late >= kCrowdedLate) ||
        (background && c.background_late >= kMaxBackgroundLate)) {
      throw StillFinishingError();
    }
    int held = Get(c.held, person);
    int total = c.in_time + c.late;
    // With 5 in time and 3 late the total is 8: a person holding one slot waits, while a user
    // holding none gets the sixth.
    if (c.in_time < kMaxInTime && held < kMaxPerPerson && total <= kMaxTotal &&
        (total < kCrowded || held == 0) && (!background || c.background_held < kMaxBackground)) {
      c.in_time++;
      c.held[person]++;
      if (background) c.background_held++;
      return;
    }
    // Read under mu_, which only the wait releases, so no Wake can slip by unnoticed.
    uint64_t seen = generation_;
    if (!WaitFor(wake_, lock, ctx, [&] { return generation_ != seen; }))
      throw StillFinishingError();
  }
}

void QuerySlots::Give(const std::string& person, bool late) {
  bool background = IsBackground(person);
  std::lock_guard lock(mu_);
  // Late slots stay in `held` until here, so they still use up the person's allowance.
  Decrement(counts_.held, person);
  if (background) counts_.background_held--;
  if (late) {
    if (background) counts_.background_late--;
    counts_.late--;
    Decrement(counts_.late_by_person, person);
  } else {
    counts_.in_time--;
  }
  Wake();
}

bool QuerySlots::AwaitOrMarkLate(std::unique_lock<std::mutex>& lock, const Context& ctx,
                                 const bool& done, bool& late, const std::string& person) {
  if (WaitFor(done_, lock, ctx, [&] { return done; })) return true;
  if (done) return true;  // finished at the very moment the context ended
  late = true;
  counts_.late++;
  counts_.late_by_person[person]++;
  if (IsBackground(person)) counts_.background_late++;
  // The total is unchanged, but an in-time place opens, so waiters must look again.
  counts_.in_time--;
  Wake();
  return false;
}

void QuerySlots::Wake() {
  generation_++;
  // Limits differ by person, so waking a single waiter could pick one that still may not start.
  wake_.notify_all();
}

QuerySlots::Counts QuerySlots::Snapshot() const {
  std::lock_guard lock(mu_);
  return counts_;
}

QuerySlots& Slots() {
  static QuerySlots* slots =
      new QuerySlots;  // lives for the process: late queries may still give slots back
  return *slots;
}

}  // namespace ks::files::ask
