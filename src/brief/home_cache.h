// File: brief/home_cache.h
//
// The home cards and suggested questions of each source as decoded from their stored JSON,
// kept between home pages: decoding them is most of a page's work, and they change only when a
// refresh or a suggestion run stores new ones. An entry serves only while the stored texts are
// exactly the ones it was decoded from, so a page shows nothing but what is stored. Thread-safe;
// nothing is decoded while the lock is held.
//
// Example:
//   std::shared_ptr<const DecodedHome> decoded = cache.Decoded(store::HomeStateOf(store, id));
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brief/home_card.h"
#include "brief/suggested.h"
#include "store/home_state.h"

namespace ks::brief {

struct DecodedHome {
  std::string cards_json;
  std::string suggestions_json;
  std::vector<HomeCard> cards;  // empty when the stored text is not a list of cards
  std::vector<SuggestedQuestion> suggestions;
};

class HomeCache {
 public:
  // The decoded cards and suggestions of `state`, from the cache while its texts are unchanged.
  // Never null.
  std::shared_ptr<const DecodedHome> Decoded(const store::HomeState& state);

 private:
  // Beyond this many sources the cache starts afresh, so sources since removed cost nothing.
  static constexpr size_t kMostSources = 4096;

  std::mutex mu_;
  std::map<int64_t, std::shared_ptr<const DecodedHome>> by_source_;  // guarded by mu_
};

}  // namespace ks::brief
