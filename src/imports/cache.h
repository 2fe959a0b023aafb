// File: imports/cache.h
//
// The analysis cache: the last few item analyses (each holds a whole file's rows), each with
// the load plan made from its latest decisions, so one reading of a file serves every view,
// screen, decision and the add. At most `max` entries live at once; the least recently used
// other entry goes when a new key would exceed that. Entries of a session are forgotten when it
// ends, idle ones at a sweep, and freed memory is handed back to the system shortly after.
//
// Thread-safe. The map's mutex is held only while the map is read or changed; an entry's mutex
// is held while its analysis is loaded or its plan made, so requests for one key wait for each
// other and reuse the result, while different keys proceed side by side. Failures are never
// kept.
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "imports/analysis.h"
#include "imports/plan.h"
#include "imports/session.h"

namespace ks::imports {

class AnalysisCache {
 public:
  using LoadFn = std::function<std::shared_ptr<const Analysis>()>;
  using PlanFn =
      std::function<std::shared_ptr<const Plan>(const Analysis& analysis, const Decisions& d)>;

  AnalysisCache(size_t max, const Clock& clock) : max_(max), clock_(clock) {}

  // The key's analysis, running `load` when the entry holds none (its failure is thrown and
  // not kept).
  std::shared_ptr<const Analysis> Get(const std::string& key, const LoadFn& load);

  // The plan for exactly `decisions` over exactly `analysis` (the same object): the stored one
  // when both match, else a new one from `make`, which then replaces it. The stored plan is let
  // go before `make` runs, so a failure of `make` leaves no plan stored.
  std::shared_ptr<const Plan> PlanFor(const std::string& key,
                                      const std::shared_ptr<const Analysis>& analysis,
                                      const Decisions& decisions, const PlanFn& make);

  // Drops every entry whose key begins with `prefix`.
  void Forget(std::string_view prefix);
  // Drops every entry not asked for within `idle`.
  void Sweep(absl::Duration idle);
  size_t Size() const;

  // Identifies a set of decisions by what they do (actions and parameters, not who took them
  // or what an undo took back), whatever order they were taken in; different sets never share
  // a key. No decisions give the empty key.
  static std::string DecisionsKey(const Decisions& decisions);

 private:
  struct Entry {
    std::mutex mu;
    std::shared_ptr<const Analysis> analysis;  // guarded by mu
    std::string plan_key;                      // guarded by mu
    std::shared_ptr<const Plan> plan;          // guarded by mu
    absl::Time used;                           // guarded by AnalysisCache::mu_
  };

  std::shared_ptr<Entry> EntryFor(const std::string& key);
  // REQUIRES: mu_ held.
  void Evict(const std::string& keep);

  const size_t max_;
  const Clock& clock_;
  mutable std::mutex mu_;
  std::map<std::string, std::shared_ptr<Entry>> entries_;  // guarded by mu_
};

// Schedules one return of freed memory to the operating system 3 seconds from now; calls
// within those 3 seconds share it.
void GiveBackMemory();

}  // namespace ks::imports
