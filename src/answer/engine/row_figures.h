// File: answer/engine/row_figures.h
//
// The figures of named rows that the question reader's conditions are set against ("longer
// than the Monkland Canal", "the same outcome as the Qatar Total Open"). The reader has no rows,
// so such a condition holds a RowReference; before the choices are checked and run, each one is
// replaced by that row's own value, looked up with one bounded query (a few rows at most), so a
// stored reading, a follow-up and a rerun hold the figure itself. A name on several rows names
// their figure only where they all hold the same one.
//
// Pure functions but for the look-up, which the caller runs; safe on any thread.
//
// Example:
//   if (HasRowReference(choices)) {
//     const std::string why = ResolveRowFigures(choices, vocab, run_rows);
//     if (!why.empty()) decline(why);   // "“Monkland Canal” stands on 2 rows of canals"
//   }
#pragma once

#include <string>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/engine/anchor.h"
#include "answer/vocab.h"

namespace ks::answer {

// True when a filter of the choices holds a RowReference.
bool HasRowReference(const Choices& choices);

// The query, in the dialect of the vocabulary, that gives one row: how many rows `names` holds
// `value` on (counting to a bound), the least value of `figure` on them, how many different
// values of `figure` they hold and how many of them hold one. Throws InvalidArgument for a value
// no literal holds.
std::string RowFigureSql(const Vocab& vocab, const VTable& table, const VColumn& names,
                         const VColumn& figure, const nlohmann::json& value);

// Replaces every RowReference among the filters of `choices` with the named row's value (a
// number as a number), and says whose figure it is in the filter's `figure_of` ("the length of
// Monkland Canal"). Returns "" when all were replaced; otherwise why the question cannot be
// answered so ("“Monkland Canal” stands on 2 rows of canals" that differ in length, "… stands on
// no row of …", "… has no length"), and the choices must not run. Throws what `run` throws.
std::string ResolveRowFigures(Choices& choices, const Vocab& vocab, const RunRows& run);

// Sets the bound of the groups' condition (Choices::having) to the total of the group `named`
// picks, under the choices' other conditions ("more revenue than Acme": Acme's revenue added
// up). Returns "" when set (or when the choices keep no groups by their total); otherwise why
// the question cannot be answered so ("“Acme” stands on no row of customer"), and the choices
// must not run. Throws what `run` throws, and InvalidArgument where no query of the total can
// be written.
std::string ResolveTotalOfNamed(Choices& choices, const NamedRow& named, const Vocab& vocab,
                                const Calendar& calendar, const RunRows& run);

}  // namespace ks::answer
