/*
 * Holds the process's loaded packs and a pointer to the region in force. Every lookup goes through
 * Packs(), which loads on the first call, and the records handed out are pointers into that one
 * static, so they stay valid across a switch. The lock covers just the pointer, as the records
 * themselves are const.
 */
#include "packs/packs.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "packs/load.h"
#include "packs/pack_tree.h"

namespace ks::packs {
namespace {

// Loaded on first use; Start() makes that first use happen at process start, where a broken
// build is reported before anything else runs.
const LoadedPacks& Packs() {
  // Initialisation of a local static is thread-safe. If LoadPacks throws, the static stays unset
  // and the next call tries again.
  static const LoadedPacks kLoaded = LoadPacks(EmbeddedPackTree());
  return kLoaded;
}

std::shared_mutex active_mu;
const Region* active_region = nullptr;  // guarded by active_mu; null means India

template <class Record>
std::vector<const Record*> ByTitle(const std::map<std::string, Record>& packs) {
  std::vector<const Record*> list;
  list.reserve(packs.size());
  for (const auto& [id, pack] : packs) list.push_back(&pack);
  // The map yields packs in id order, and the stable sort keeps that order among equal titles.
  std::stable_sort(list.begin(), list.end(),
                   [](const Record* a, const Record* b) { return a->title < b->title; });
  return list;
}

}  // namespace

void Start() { Packs(); }

const Region* Active() {
  // Fetched before the lock is taken, so a first-use load never runs while holding it.
  const LoadedPacks& packs = Packs();
  std::shared_lock lock(active_mu);
  return active_region != nullptr ? active_region : &packs.regions.at("in");
}

void SetActive(std::string_view id) {
  const LoadedPacks& packs = Packs();
  // The lookup comes before the write lock, so an unknown id throws with the active region
  // untouched.
  const auto it = packs.regions.find(std::string(id));
  if (it == packs.regions.end()) throw NotFound(StrCat("no region pack ", Quote(id)));
  std::unique_lock lock(active_mu);
  active_region = &it->second;
}

std::vector<const Region*> Regions() { return ByTitle(Packs().regions); }

std::vector<const Industry*> Industries() { return ByTitle(Packs().industries); }

const Industry* FindIndustry(std::string_view id) {
  const auto& industries = Packs().industries;
  const auto it = industries.find(std::string(id));
  return it == industries.end() ? nullptr : &it->second;
}

Example ExampleOf(const Region& region) {
  constexpr uint64_t kExampleAmount = 1234567;
  return Example{
      .id = region.id,
      .title = region.title,
      .money = StrCat(region.currency_symbol, Group(region, kExampleAmount), ".89"),
      .date = region.date_display == "mdy" ? "10/21/2026" : "21/10/2026",
      .fy_start = region.fy_start_month,
  };
}

std::vector<Example> Examples() {
  std::vector<Example> rows;
  for (const Region* region : Regions()) rows.push_back(ExampleOf(*region));
  return rows;
}

RegionFacts FactsOf(const Region& r) {
  RegionFacts facts;
  facts.id = r.id;
  facts.currency = r.currency;
  facts.currency_symbol = r.currency_symbol;
  facts.number_style = r.number_style;
  facts.fy_start_month = r.fy_start_month;
  facts.date_order = r.date_order;
  facts.date_display = r.date_display;
  facts.fy_label = r.fy_label;
  facts.week_start = r.week_start;
  return facts;
}

// Active() is called once, so all the facts come from one region even if SetActive runs meanwhile.
RegionFacts ActiveFacts() { return FactsOf(*Active()); }

}  // namespace ks::packs
