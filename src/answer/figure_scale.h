// File: answer/figure_scale.h
//
// Figures kept already scaled: a file may keep sales in billions ("sales_bn", "Sales ($
// billions)", "revenue_millions", "pop_m"), so a bound said with a scale word ("over 50
// billion") is compared in the column's own units (50), never with 5e10 against cells of 62.3.
// A name that says no scale leaves the bound as said; whether the cells agree with it is for
// the engine to check against the figures themselves.
//
// Stateless; safe on any thread.
//
// Example:
//   std::optional<double> bound = BoundInColumnScale("50 billion", 5e10, column);
//   if (!bound) return;  // the name gives a scale the word does not fit: left unread
#pragma once

#include <optional>
#include <string_view>

#include "answer/vocab.h"

namespace ks::answer {

// The scale the word after a number says ("10 million" gives 1e6, "2.5 thousand" 1e3); 1 when
// the number carries no scale word.
double SaidScale(std::string_view said);

// The scale `column`'s name, chat name or description says its figures are counted in: 1e3 for
// "population (thousands)" or "sales_000s", 1e6 for "revenue_millions" or "gdp_mn", 1e9 for
// "assets_bn" or a description "in billions of US dollars", 1e12 for "debt_tn"; 1 when none says
// one, when a scale word there counts something else ("price per million tokens"), or when a
// description has one only in passing ("rounded to the nearest thousand"). Nullopt when two
// different scales are said. A bare "m" ("pop_m") is read only by BoundInColumnScale: it may be
// metres.
std::optional<double> NamedScale(const VColumn& column);

// The bound `value` (the number `said` with its scale word multiplied in) as `column`'s cells
// count it: divided by the column's named scale when the name says one; `value` itself when
// nothing is said with a scale word or the name says no scale. A name ending in a bare "m"
// counts millions only for a bound said in millions; against another scale word, or when the
// name says two scales, nullopt: the bound is left unread rather than compared in the wrong
// units.
std::optional<double> BoundInColumnScale(std::string_view said, double value,
                                         const VColumn& column);

// True when the bound said was given a scale word and `column`'s name says no scale of its
// own: the cells may still be kept in that scale without saying so.
bool ScaleUnsaidByName(std::string_view said, const VColumn& column);

}  // namespace ks::answer
