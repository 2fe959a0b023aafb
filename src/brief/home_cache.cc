// File: brief/home_cache.cc
#include "brief/home_cache.h"

#include <utility>

namespace ks::brief {

// Looks up a source's entry and compares both stored texts in full; on any difference it decodes
// again and replaces the entry. Two callers may decode the same source at once, and the later
// store wins.
std::shared_ptr<const DecodedHome> HomeCache::Decoded(const store::HomeState& state) {
  {
    std::lock_guard lock(mu_);
    if (auto it = by_source_.find(state.source_id);
        it != by_source_.end() && it->second->cards_json == state.cards &&
        it->second->suggestions_json == state.suggestions) {
      return it->second;
    }
  }
  auto decoded = std::make_shared<DecodedHome>(
      DecodedHome{.cards_json = state.cards,
                  .suggestions_json = state.suggestions,
                  .cards = DecodeCards(state.cards),
                  .suggestions = DecodeSuggestions(state.suggestions)});
  std::lock_guard lock(mu_);
  // Pages still holding an entry keep it through their shared pointer.
  if (by_source_.size() >= kMostSources) by_source_.clear();
  by_source_[state.source_id] = decoded;
  return decoded;
}

}  // namespace ks::brief
