// File: answer/irregular_plurals.h
//
// English nouns whose plural is not made with "s" or "es": "genus" and "genera", "person" and
// "people", "bacterium" and "bacteria", "index" and "indices", "leaf" and "leaves". A column or
// a table named by one form is asked about in the other ("how many genera" over a Genus column,
// "which bacterium" over a Bacteria column, "the youngest person" over a table of people), and
// neither form is a slip of the other's regular plural.
//
// Pure functions over a fixed list; any number of threads may call them.
//
// Example:
//   OtherNumberOf("genus");    // "genera"
//   OtherNumberOf("bacteria"); // "bacterium"
//   OtherNumberOf("city");     // "" (its plural is regular)
#pragma once

#include <string>
#include <string_view>

namespace ks::answer {

// The lower-case word's form in the other number (the plural of a singular, the singular of a
// plural) when its plural is irregular; empty when it has none or the two forms are one
// ("species", "series").
std::string_view OtherNumberOf(std::string_view lower_word);

// True when the lower-case word is the irregular plural of a noun ("genera", "children").
bool IrregularPluralForm(std::string_view lower_word);

// `phrase` (words split by single blanks) with its last word in the other number; empty when
// that word has no irregular other form.
std::string LastWordInOtherNumber(std::string_view phrase);

}  // namespace ks::answer
