// File: base/place_names.h
//
// The codes and English names of countries (ISO two- and three-letter codes, names from ICU's
// region data beside a few everyday ones) and of the states of the United States, so that one
// area may tell a column of place names or codes by its cells and another may read a place said
// one way where the data holds it the other.
//
// The tables are built once, on first use; safe from any thread.
//
// Example:
//   PlaceNamesOfCode(PlaceKind::kUsState, "TX");       // {"texas"}
//   PlaceCodesOfName(PlaceKind::kCountry, "germany");  // {"DE", "DEU"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks {

enum class PlaceKind { kCountry, kUsState };

// The lower-case full names a code stands for ("TX" -> "texas", "GB" -> "united kingdom",
// "great britain", "britain"); empty for no known code. Codes are matched as written, in
// capitals.
const std::vector<std::string>& PlaceNamesOfCode(PlaceKind kind, std::string_view code);

// The codes of a full name written in lower case ("texas" -> "TX"); empty when the name is none
// of the kind's.
const std::vector<std::string>& PlaceCodesOfName(PlaceKind kind, std::string_view lower_name);

}  // namespace ks
