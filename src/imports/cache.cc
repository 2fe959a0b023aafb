#include "imports/cache.h"

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "store/random.h"

namespace ks::imports {

std::shared_ptr<AnalysisCache::Entry> AnalysisCache::EntryFor(const std::string& key) {
  std::lock_guard lock(mu_);
  auto [it, made] = entries_.try_emplace(key);
  if (made) {
    it->second = std::make_shared<Entry>();
    Evict(key);
  }
  it->second->used = clock_.Now();
  return it->second;
}

void AnalysisCache::Evict(const std::string& keep) {
  while (entries_.size() > max_) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == keep) continue;
      if (oldest == entries_.end() || it->second->used < oldest->second->used) oldest = it;
    }
    if (oldest == entries_.end()) return;
    entries_.erase(oldest);
  }
}

std::shared_ptr<const Analysis> AnalysisCache::Get(const std::string& key, const LoadFn& load) {
  std::shared_ptr<Entry> entry = EntryFor(key);
  std::lock_guard lock(entry->mu);
  if (!entry->analysis) entry->analysis = load();
  return entry->analysis;
}

std::shared_ptr<const Plan> AnalysisCache::PlanFor(const std::string& key,
                                                   const std::shared_ptr<const Analysis>& analysis,
                                                   const Decisions& decisions, const PlanFn& make) {
  std::shared_ptr<Entry> entry = EntryFor(key);
  std::lock_guard lock(entry->mu);
  std::string plan_key = DecisionsKey(decisions);
  if (entry->plan && entry->plan_key == plan_key && entry->analysis == analysis) {
    return entry->plan;
  }
  // A plan for other decisions is not kept while the new one is made: each holds a copy of the
  // file's rows, and two of them at once would double the peak for nothing.
  entry->plan.reset();
  entry->plan_key.clear();
  std::shared_ptr<const Plan> plan = make(*analysis, decisions);
  entry->plan = plan;
  entry->plan_key = std::move(plan_key);
  return plan;
}

void AnalysisCache::Forget(std::string_view prefix) {
  bool removed = false;
  {
    std::lock_guard lock(mu_);
    for (auto it = entries_.lower_bound(std::string(prefix));
         it != entries_.end() && it->first.starts_with(prefix);) {
      it = entries_.erase(it);
      removed = true;
    }
  }
  if (removed) GiveBackMemory();
}

void AnalysisCache::Sweep(absl::Duration idle) {
  bool removed = false;
  {
    std::lock_guard lock(mu_);
    const absl::Time cutoff = clock_.Now() - idle;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->second->used < cutoff) {
        it = entries_.erase(it);
        removed = true;
      } else {
        ++it;
      }
    }
  }
  if (removed) GiveBackMemory();
}

size_t AnalysisCache::Size() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

std::string AnalysisCache::DecisionsKey(const Decisions& decisions) {
  if (decisions.empty()) return "";
  // JSON of the ids in byte order, each with its action and its parameters in byte order:
  // its escaping keeps every separator inside a name or value from joining two sets.
  nlohmann::json canonical = nlohmann::json::array();
  for (const auto& [id, decision] : decisions) {
    nlohmann::json params = nlohmann::json::array();
    for (const auto& [name, value] : decision.params) params.push_back({name, value});
    canonical.push_back({id, decision.action, std::move(params)});
  }
  return store::Sha256Hex(canonical.dump());
}

void GiveBackMemory() {
  static std::atomic<bool> scheduled{false};
  if (scheduled.exchange(true)) return;
  try {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      scheduled.store(false);
      malloc_trim(0);
    }).detach();
  } catch (const std::system_error&) {
    scheduled.store(false);  // no thread to spare: the memory stays with the process for now
  }
}

}  // namespace ks::imports
