// File: answer/reader_phrasing.h
//
// Ways of putting a question that ask what a plainer question asks: an order ("name a player on
// the team", "tell me the number of athletes"), a claim that one row alone meets a condition
// ("who was the only player to ..."), and verbs that only link the rows to a value ("how many
// drivers competed for Great Britain"). Internal to the answer area; pure functions.
#pragma once

#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// A question as the "which" question it asks.
struct AskedAs {
  // The question with an opening order or claim of one written as the "which" question it asks
  // ("name a player ..." and "who was the only player to ..." as "which player ..."), byte for
  // byte over the same places: what it drops becomes blanks, so every offset read from it is one
  // of the question as typed. Any other question is kept as it is.
  std::string text;
  // The opening said that one row alone meets the condition ("who was the only player to ...").
  bool one_claimed = false;
  // The opening order asks for any one of the rows ("name a player ...", "name one film ...").
  bool any_one_asked = false;
};
AskedAs AsWhichQuestion(std::string_view question);

// True for a word after "only" that says more than one ("two", "3", "ones"): "the only two
// teams" and "the only ones from Cork" claim no one row.
bool CountsMany(std::string_view lower_word);

// Reads "the only X that ..." (and "which X was the only one to ...") as the list of the asked
// column over the rows the conditions pick, and sets Parsed::asserts_one_row: the answer then
// holds only when exactly one row meets them, which the answer engine checks. Without one asked
// column and conditions picking its rows, or with anything else asked (a figure, a ranking, a
// period), the reading is left as it was.
void ReadOnlyOne(Road& road, const VTable* table);
// Reads a claim of one asked by a noun for whoever takes part that no column is headed by ("who
// was the only swimmer to ...", "name the only racer from ...") as the list of the column "who"
// asks for over the rows the conditions pick, claiming one row as ReadOnlyOne does. Left as it
// was when anything beside conditions is read, no condition picks rows, or no one column names
// whoever takes part.
void ReadOnlyOneDoer(Road& road, const VTable* table);
// Takes the noun of the row a claim of one lists ("the only graduate student on the team",
// "what was the only company that ..."), said between the claim and its condition with no
// column or value of its own: the one row that meets the conditions read is the row it names.
// Only once the reading claims one row, and never a word before another free word.
void TakeNounOfClaimedRow(Road& road);
// Lists the one column asked over the rows the conditions pick, for a question that says how
// many rows they are; a look-up that lists it already stays. False, with nothing changed, when
// no condition picks rows, no one column is asked, or anything else is asked. `claimed` ends
// the hint ("one row the conditions pick, as “only” says").
bool ListRowsClaimed(Road& road, const VTable* table, std::string_view claimed);
// Reads "which two teams ...", "X and what other three airports ...": the rows the conditions
// pick are listed as above, and Parsed::rows_claimed holds the count, which the answer engine
// checks against the list.
void ReadClaimedRowCount(Road& road, const VTable* table);

// The count said in digits or a word from two to ten ("which two", "3 teams"); 0 for anything
// else.
int ClaimedCount(std::string_view said);

// Takes a verb that only links the rows to a value ("competed for", "took place in", "were
// played in", "are located in", "featured less than 1,000") when the reading counts the rows or
// lists a column over them and the verb stands between the rows' noun and a value the rows are
// kept to. Never a verb of a measure or an outcome ("won", "scored"), a negated verb whose
// negation no condition holds, or a verb that may name a column of the table ("played" over a
// Played column).
void ReadLightVerbs(Road& road, const VTable* table);

}  // namespace ks::answer::internal
