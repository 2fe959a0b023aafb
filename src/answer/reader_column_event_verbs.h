// File: answer/reader_column_event_verbs.h
//
// Verbs of an event that name the column recording it: "held" a venue, "released" a release
// date, "represented" a nation, "produced" a producer, "finished" a position. Internal to the
// answer area.
#pragma once

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Takes such a verb where exactly one column of the table has a name its event names, and the
// reading already uses that column: "which city was the final held in" over City, "how many
// countries are represented" counting Country (reader_column_event_verbs.cc).
void ReadVerbNamingReadColumn(Road& road, const VTable* table);

// True when the event of the verb said as `form` (words joined by single blanks) may be recorded
// by the visible `column`: "placed" by a Position or Finished, "held" by a Venue.
bool EventVerbNamesColumn(const VColumn& column, std::string_view form);

// True when a negation right before `at` ("did not finish", "was never drafted", "not been
// held") was left unread: a verb said there is what it negates, which the reading does not hold.
bool UnreadNegationBefore(const Road& road, size_t at);

// Takes such a verb said right before a value the reading keeps such a column to, where the
// reading counts nothing: "which horse placed 5th" over Finished (reader_event_verb_values.cc).
void ReadEventVerbBeforeKeptValue(Road& road, const VTable* table);

}  // namespace ks::answer::internal
