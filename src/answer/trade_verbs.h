// File: answer/trade_verbs.h
//
// Two everyday ways business people put a question that the reader reads in other words: the
// active voice with themselves as subject ("how many office chairs did we sell in 2024") said
// as the passive it means ("how many office chairs were sold in 2024"), and "exceed" said as
// "above" ("in how many months did revenue exceed 300,000" as "in how many months was revenue
// above 300,000"). Each gives the whole question reworded, or nullopt when it says no such verb.
// Stateless; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/reader.h"

namespace ks::answer::internal {

// "did we sell", "do we sell", "did the company sell", "did they buy" as "were sold", "are
// sold", "were bought"; nullopt when none is said. Buying is read only of "they" (the
// customers): what "we" bought is no sale in a file of our own sales.
std::optional<std::string> OwnTradeAsPassive(std::string_view question);

// True when every word of what `reworded` (a question OwnTradeAsPassive gave) counts ("office
// chairs" of "how many office chairs were sold") is read in `parsed`: a word of a value one of
// its filters keeps, or of its table's name ("orders"). An unknown noun ("how many laptops were
// sold to Acme") would otherwise stand for every row.
bool ReadsWhatWasTraded(std::string_view reworded, const Parsed& parsed);

// "did revenue exceed 300,000" as "was revenue above 300,000", "revenue exceeded 300,000" and
// "revenue exceeding 300,000" as "revenue above 300,000"; nullopt when no form of "exceed" is
// said.
std::optional<std::string> ExceedAsAbove(std::string_view question);

}  // namespace ks::answer::internal
