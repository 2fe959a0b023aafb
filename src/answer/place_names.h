// File: answer/place_names.h
//
// The codes and full names of countries (ISO two- and three-letter codes, English names from
// ICU's region data) and of the states of the United States, so that a question may say a
// place one way where the data holds it the other ("in Texas" over a column of TX, CA, ...).
// The tables themselves are base/place_names.h's, which the files area reads too.
//
// The tables are built once, on first use; safe from any thread.
//
// Example:
//   PlaceNamesOf(PlaceKind::kUsState, "TX");      // {"texas"}
//   PlaceCodesOf(PlaceKind::kCountry, "Germany");  // {"DE", "DEU"}
//   DemonymsOf("Japan");                           // {"japanese"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/place_names.h"

namespace ks::answer {

using PlaceKind = ks::PlaceKind;

// The lower-case full names a code stands for ("TX" -> "texas", "GB" -> "united kingdom",
// "great britain", "britain"); empty for no known code. Codes are matched as written, in
// capitals.
const std::vector<std::string>& PlaceNamesOf(PlaceKind kind, std::string_view code);

// The codes of a full name, matched without regard to case ("Texas" -> "TX"); empty when the
// name is none of the kind's.
const std::vector<std::string>& PlaceCodesOf(PlaceKind kind, std::string_view name);

// The adjectives people name a place's things by ("japanese" for Japan, "american" for USA,
// "european" for Europe), lower case; empty for a place none is known for. The place is matched
// without regard to case, as a country's or continent's name or a country's code.
const std::vector<std::string_view>& DemonymsOf(std::string_view place);

// Every adjective DemonymsOf knows, once each.
const std::vector<std::string_view>& KnownDemonyms();

// True when `words` name a country or a state of the United States, without regard to case, or
// are a lower-case adjective of a place's people ("japanese").
bool NamesPlaceOrPeople(std::string_view words);

}  // namespace ks::answer
