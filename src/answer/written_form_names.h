// File: answer/written_form_names.h
//
// Names of a column whose last word only says how its value is written: "elementText" holds
// the element ("Pyro"), "mainStatText" the main stat, "weaponText" the weapon ("Sword"). People
// say the other words. Where a code twin stands beside it ("elementType" holding
// "ELEMENT_PYRO"), the column whose cells read as words a person writes is the one so called,
// and it also answers to the twin's name ("weapon type" for weaponText beside weaponType).
//
// Example:
//   WrittenFormNames(characters, element_text);  // {"element", "element type"}
#pragma once

#include <string>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// The names `column` of `table` answers to without the word saying how it is written; empty
// when it has none, or when another column shares them and does not hold codes.
std::vector<std::string> WrittenFormNames(const VTable& table, const VColumn& column);

// True when `column` is a code twin whose name the column of words beside it answers to
// (weaponType beside weaponText): said, that name means the words.
bool LeavesNameToWordTwin(const VTable& table, const VColumn& column);

}  // namespace ks::answer
