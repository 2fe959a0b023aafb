// File: answer/engine/names_typed_with_slips.h
//
// Whether a name was typed with one slip of the keys: "moissev" for the cell "Moiseev",
// "aprilla" for "Aprilia", "bushey health" for "Bushey Heath". A name of five letters or more
// is taken for a cell one letter put in, taken out, changed or swapped with its neighbour away,
// or for one whose letters are the same once doubled letters are written once ("moissev" and
// "moiseev" are both "moisev"). A slip at the first letter of a word makes another name more
// often than a slip ("Hill" of "Gill"), and so does one consonant put for another ("Cordova" is
// another place than "Cordoba"): neither is taken. Whether only one cell is that near is the
// caller's to know.
//
// Plain functions without state; safe from any thread.
//
// Example:
//   TypedWithSlip("Bushey Heath", "bushey health");  // true
#pragma once

#include <string_view>

namespace ks::answer {

// True when `typed` (lower-cased, as the question says it) is `cell` typed with one slip as
// the header says; false when they are the same but for case and blanks.
bool TypedWithSlip(std::string_view cell, std::string_view typed);

}  // namespace ks::answer
