// File: answer/place_adjectives.h
//
// The country a place adjective names ("german" -> "germany"), for a table where the adjective
// can name nothing else: no column of languages, nationalities or peoples, none whose cells are
// themselves such adjectives, and no cell that is the adjective. The look-up of values a column
// holds beyond its samples asks this country's name where the question says its adjective.
//
// Example:
//   CountryNamesOfAdjective(cities, "German");  // {"germany"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// The lower-case names of the one country `word` is the adjective of ("united states", "usa"
// for "American"), where `table` may mean only that country by it; empty otherwise.
std::vector<std::string> CountryNamesOfAdjective(const VTable& table, std::string_view word);

// The lower-case names of the one country `word` is the adjective of, whatever the table holds;
// empty for an adjective of no country or of several ("korean" names one, "american" the
// United States). The caller judges whether its table may mean the country by it.
std::vector<std::string> CountryNamesOfAnyAdjective(std::string_view word);

}  // namespace ks::answer
