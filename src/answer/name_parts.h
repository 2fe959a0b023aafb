// File: answer/name_parts.h
//
// The part of a long column name that people say for the whole: "education" for Education
// Level, "job" for Job Title, "quantity" for orderQuantity, "experience" and "years experience"
// for Years of Experience, and each alternative a heading joins by slashes ("college" and
// "junior" of College/Junior/Club Team, "city" of City/county) save one its column holds. A part is
// offered only where it names one column of its table: no other column's name holds it, no cell of
// another column is it, and it is not what the table's rows are called. Words that say what kind of
// cell a column holds ("name", "type", "level") never name a column alone.
//
// A date column named by an event ("Order Date", "ship_date") is named by the event word only
// together with a time grain ("by order month", "ship year"): the event alone is the thing, not
// its date.
//
// Worked out once per table (TableTerms); plain functions over read-only inputs.
//
// Example:
//   NameParts parts = WorkOutNameParts(salaries, forms, {"salary data"});
//   // parts.parts: {4, "experience"}, {4, "years experience"}, {2, "education"}, {3, "job"}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

struct NameForms;

// One name a column answers to: the column's index in its table and the words (lower case, in
// the singular) a question says.
struct NamePart {
  size_t column = 0;
  std::string words;
};

struct NameParts {
  std::vector<NamePart> parts;           // name the column wherever said
  std::vector<NamePart> date_modifiers;  // name the date column only before a grain word
};

// Works the parts out for `table`, whose names' forms are `forms` and whose rows are called by
// `row_nouns` (the words of its name).
NameParts WorkOutNameParts(const VTable& table, const std::vector<NameForms>& forms,
                           const std::vector<std::string>& row_nouns);

// True when `word` (lowered) says what kind of cell a column holds rather than what it is about
// ("name", "type", "level", "total"): never a name of a column alone.
bool IsKindWord(std::string_view word);

// True when `word` (lowered) is a time grain a date is grouped or filtered by ("month", "years").
bool IsGrainWord(std::string_view word);

}  // namespace ks::answer
