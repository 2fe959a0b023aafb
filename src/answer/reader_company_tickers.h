// "did microsoft or ibm have the higher average price" over a table of prices by ticker symbol
// (MSFT, IBM, ...): a very large company said by its everyday name is its ticker, where the
// column is named a symbol or ticker, every cell of it is sampled, and the table holds prices
// over dates. Only the few companies whose everyday name is theirs alone are known; any other
// stays unread.
#pragma once

#include <string_view>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// The ticker symbols a company is traded under, by its lower-case everyday name ("google":
// GOOG, GOOGL); empty for a name not known.
std::vector<std::string_view> TickersOfCompany(std::string_view lowered_name);

void ReadCompanyTickers(Road& road, const VTable* table);

}  // namespace ks::answer::internal
