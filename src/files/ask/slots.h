// File: files/ask/slots.h
//
// The query slots: one process-wide budget of queries over loaded files that
// may run at once, in all (6 in time), per person (3) and for background jobs
// (6). Bounded runs one query function on a thread of its own once it holds a
// slot and hands back its outcome, or the caller's own deadline error as soon
// as the caller's deadline passes. A query that outlives its caller keeps its
// slot as a "late" slot until it really ends, so a person whose late queries
// pile up is refused at once (StillFinishingError) instead of queueing.
//
// A person is the context's user, or "bg:" and the job's name for background
// work ("bg:" alone when the context carries neither).
//
// Thread-safe. Waiting uses one broadcast signal: no timer, no polling.
//
// Example:
//   plugin::Result r = Bounded<plugin::Result>(ctx.WithTimeout(limit),
//       [store](const Context& c) { return RunReadOnly(c, *store, sql); });
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "base/context.h"
#include "base/errors.h"

namespace ks::files::ask {

// "earlier queries that ran past their time limit are still finishing; try
// again in a minute": the slot refusal, also given to a waiter whose context
// ends before a slot frees.
class StillFinishingError : public Unavailable {
 public:
  StillFinishingError();
};

// The person key of a context.
std::string PersonOf(const Context& ctx);

class QuerySlots {
 public:
  // What the slots hold right now.
  struct Counts {
    int in_time = 0;
    int late = 0;
    int background_held = 0;
    int background_late = 0;
    std::map<std::string, int> held;
    std::map<std::string, int> late_by_person;
  };

  QuerySlots() = default;
  QuerySlots(const QuerySlots&) = delete;
  QuerySlots& operator=(const QuerySlots&) = delete;

  // Runs `query` with `ctx` within a slot. Gives its value or rethrows its
  // exception; throws StillFinishingError when no slot was had, and the
  // context's own error (ks::Timeout or ks::Canceled) when the context ended
  // first. REQUIRES: this object outlives every query it ran.
  template <class T>
  T Run(const Context& ctx, std::function<T(const Context&)> query);

  Counts Snapshot() const;

 private:
  template <class T>
  struct Shared {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;  // guarded by mu_
    bool late = false;  // guarded by mu_
  };

  void Take(const Context& ctx, const std::string& person);
  void Give(const std::string& person, bool late);
  // Waits until `done` or the context ends; marks the slot late in the
  // latter case and returns false. REQUIRES: lock holds mu_.
  bool AwaitOrMarkLate(std::unique_lock<std::mutex>& lock, const Context& ctx, const bool& done,
                       bool& late, const std::string& person);
  void Wake();  // REQUIRES: mu_ held

  mutable std::mutex mu_;
  std::condition_variable_any wake_;  // the broadcast signal of freed slots
  std::condition_variable_any done_;  // a query task finished
  uint64_t generation_ = 0;           // guarded by mu_; bumped by Wake
  Counts counts_;                     // guarded by mu_
};

// The process-wide slots.
QuerySlots& Slots();

// Runs `query` within the process-wide slots.
template <class T>
T Bounded(const Context& ctx, std::function<T(const Context&)> query) {
  return Slots().Run<T>(ctx, std::move(query));
}

template <class T>
T QuerySlots::Run(const Context& ctx, std::function<T(const Context&)> query) {
  std::string person = PersonOf(ctx);
  Take(ctx, person);
  auto shared = std::make_shared<Shared<T>>();
  std::thread([this, shared, query = std::move(query), ctx, person] {
    std::optional<T> value;
    std::exception_ptr error;
    try {
      value.emplace(query(ctx));
    } catch (...) {  // a thread entry: the query's failure goes back to the waiting caller
      error = std::current_exception();
    }
    bool late;
    {
      std::lock_guard lock(mu_);
      shared->value = std::move(value);
      shared->error = error;
      shared->done = true;
      late = shared->late;
    }
    done_.notify_all();
    Give(person, late);
  }).detach();

  std::unique_lock lock(mu_);
  if (!AwaitOrMarkLate(lock, ctx, shared->done, shared->late, person)) {
    lock.unlock();
    ctx.Check();
    throw Timeout("context deadline exceeded");  // the context ended at its deadline
  }
  if (shared->error) std::rethrow_exception(shared->error);
  return std::move(*shared->value);
}

}  // namespace ks::files::ask
