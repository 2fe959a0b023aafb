/*
 * Copies the region's currency code and symbol into a packs::Region, whose Symbol then applies the
 * rule.
 */
#include "answer/region_facts.h"

#include "packs/region.h"

namespace ks::answer {

std::string Symbol(const RegionFacts& region, std::string_view code) {
  packs::Region home;
  home.currency = region.currency;
  home.currency_symbol = region.currency_symbol;
  return packs::Symbol(home, code);
}

}  // namespace ks::answer
