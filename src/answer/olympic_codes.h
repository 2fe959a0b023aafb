// File: answer/olympic_codes.h
//
// The three-letter codes sports bodies give the nations they enter (GER for Germany, NED for
// the Netherlands, SUI for Switzerland), beside the ISO alpha-3 codes of the same countries
// (DEU, NLD, CHE). Most nations' two codes agree; where they differ a results file written with
// the one list must be asked in it, so a country said by its name is read as the code of the
// list the column holds.
//
// The table is built once, on first use; safe from any thread.
//
// Example:
//   OlympicCodeOfIso3("DEU");  // "GER"
//   OlympicCodeOfIso3("FRA");  // "FRA"
//   IsOlympicCode("SUI");      // true
#pragma once

#include <string_view>

namespace ks::answer {

// The sports code of the country whose ISO alpha-3 code is `iso3`; empty for a country no
// sports code is known for.
std::string_view OlympicCodeOfIso3(std::string_view iso3);

// Whether `code`, in capitals, is a nation's sports code.
bool IsOlympicCode(std::string_view code);

}  // namespace ks::answer
