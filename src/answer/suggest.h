// File: answer/suggest.h
//
// Follow-up questions: up to four ready-to-run sets of choices offered under an answer (look
// one level deeper, compare with the same period a year before, see the top or bottom ten,
// see why a figure changed). Each is a clone of the answered choices with its notes emptied
// and only the listed parts changed, every changed part marked as the user's.
//
// Pure functions; safe from any thread.
//
// Example:
//   std::vector<Suggestion> next = AskNext(choices, vocab, calendar, &pivoted);
//   Dimensions(table);   // the text columns fit for grouping, best first
#pragma once

#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/shaped.h"
#include "answer/vocab.h"

namespace ks::answer {

// The table's columns fit for grouping, best first: visible, not personal, text columns that
// are neither ids nor measures, scored by role, number of sampled values and name.
std::vector<const VColumn*> Dimensions(const VTable& table);

// At most four follow-ups in the order drill down, same period last year, top ten, why it
// changed; empty when the choices' table is unknown or they have no measure. `rows` are the
// shaped rows (may be null or empty).
std::vector<Suggestion> AskNext(const Choices& choices, const Vocab& vocab,
                                const Calendar& calendar, const std::vector<PivotRow>* rows);

}  // namespace ks::answer
