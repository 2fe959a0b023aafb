// File: answer/word_form_names.h
//
// Names of a figure said in another form of one of its words: "unemployment" for the number
// column unemployed, and "diamonds priced over 10000" for price, where a comparison follows and
// what is priced is the rows rather than a column's things ("machine types priced over 5"). A
// word shares the name's word's stem when each ends in one of a few endings that make a noun, a
// participle or a gerund of one verb ("-ed", "-ing", "-ion", "-ment"); a stem another column's
// name begins also names none. A name of two words also answers to them said the other way
// round with "in" or "of": "the change in nonfarm" for nonfarm_change.
//
// Plain functions over read-only inputs; safe from any thread.
//
// Example:
//   WordFormNames(industries, unemployed, "unemployed", "what was average unemployment?");
//   // {"unemployment"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// The lower-case words of each column's name (its words, else its name), in column order: what
// a form is checked against in every other column. Question-free: the table keeps them
// (TableTerms::form_words).
std::vector<std::vector<std::string>> WorkOutFormWords(const VTable& table);

// The word without the ending that makes one of the forms above ("unemploy" of "unemployed" and
// of "unemployment"); the word itself when it has none.
std::string_view WordFormStem(std::string_view word);

// The names of the number column `column` of `table` (its name as words `as_words`) that the
// lowered question says in another form of one of its words; empty when none.
std::vector<std::string> WordFormNames(const VTable& table, const VColumn& column,
                                       std::string_view as_words, std::string_view lowered);

}  // namespace ks::answer
