// File: answer/region_facts.h
//
// The facts of the active region that calendars, period labels and number formats need are the
// region packs' own RegionFacts: callers take them from the packs at the moment of use
// (packs::ActiveFacts()), so a change of region shows at once; a default-constructed value is
// the India pack, the region that is active from process start.
//
// Example:
//   RegionFacts region = packs::ActiveFacts();
//   Symbol(region, "USD");                    // "$" in India, "US$" where the home symbol is "$"
#pragma once

#include <string>
#include <string_view>

#include "packs/packs.h"

namespace ks::answer {

using RegionFacts = packs::RegionFacts;

// The symbol written before an amount in `code` while `region` is active: the home symbol for
// the home currency, "US$" for dollars where the home symbol is also "$", the known symbol of
// a common currency, else the code and a blank. The same rule and table as the packs' Symbol.
std::string Symbol(const RegionFacts& region, std::string_view code);

}  // namespace ks::answer
