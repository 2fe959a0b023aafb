// File: answer/engine/names_said_short.h
//
// Whether a name is said without the generic words of its cell: "Charles de Gaulle airport"
// names the cell "Charles de Gaulle International Airport", whose words the phrase "charles de
// gaulle" runs through, the words left out saying only what kind of place or firm it is
// ("International", "Airport", "Inc."). Any other word left out ("West" of "West Houston")
// makes the cell another thing than the one said. A person is said by the family name alone
// ("Florea" of Răzvan Florea).
//
// Plain functions without state; safe from any thread.
//
// Example:
//   SaidWithoutGenericWords("Charles de Gaulle International Airport", "charles de gaulle");
//   // true
#pragma once

#include <string_view>

namespace ks::answer {

// True when the words of `phrase` (lower-cased) stand in `cell` in a row, and every other word
// of the cell, one at least, is a generic word of names.
bool SaidWithoutGenericWords(std::string_view cell, std::string_view phrase);

// True when `phrase` (lower-cased) is one word, of four letters or more, that closes `cell` as
// the family name of a person: two to four words, each opening with a capital, with no digit,
// comma, line break or second name joined by "&" or "/" ("florea" of "Răzvan Florea", also of
// "Răzvan Florea (ROU)"). Whether the cell is a person's is the caller's to know.
bool SaidByFamilyName(std::string_view cell, std::string_view phrase);

}  // namespace ks::answer
