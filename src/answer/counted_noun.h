// File: answer/counted_noun.h
//
// The noun a question counts its rows by. "How many days did it snow" counts days and "the
// number of flights from JFK" flights: the figure is named for that noun ("Number of days"),
// never "Rows", so that a person reads on the card what was counted.
//
// Plain functions over read-only inputs; safe from any thread.
//
// Example:
//   CountedNoun("how many sea ports are in the list");  // "sea ports"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/choices.h"

namespace ks::answer {

// The plural noun, with up to two words before it, said right after "how many", "number of",
// "count of", "most" or "fewest" ("gold medals", "how many more days", "the most flights");
// nullopt when the words there are no
// plain plural noun, or ask for different values ("how many different").
std::optional<std::string> CountedNoun(std::string_view question);

// Names the one row count of the choices, when it has no name yet, for the noun the question
// counted ("Number of days"). Choices with other figures, or several, are left as they are.
void NameCountedRows(std::string_view question, Choices& choices);

}  // namespace ks::answer
