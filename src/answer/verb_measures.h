// File: answer/verb_measures.h
//
// The figures a verb asks for by what it does: what one weighs is a weight, what one costs a
// price, what one scored points or goals, what one earns a salary or an income. A question that
// names no figure but such a verb ("which car costs the most", "who weighs the least") asks for
// the one figure of the table whose name holds a word of the verb's measure.
//
// Example:
//   const VerbMeasure* verb = VerbMeasureOf("weighs");
//   // verb->roots: {"weight"}; FiguresOfVerb(cars, *verb) holds the one Weight column.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// One verb and the words a figure it measures is named by.
struct VerbMeasure {
  std::span<const std::string_view> forms;  // the verb's forms, lower case
  std::span<const std::string_view> roots;  // words or beginnings of words of a figure's name
  // True for a verb that as often says no amount ("where do they live", "cars made in Japan"):
  // read only where the question asks how much or ranks.
  bool needs_amount_words = false;
  // Words beside a root that make a figure the verb's whole measure ("body" of bodywt beside
  // brainwt): what an animal weighs is its body's weight.
  std::span<const std::string_view> whole_words = {};
  // True for a verb whose figure is each one's own ("earns"): a group that earns the most may
  // have the largest total or the largest average, so the verb names its figure only in a
  // bound ("earn over 50,000").
  bool bounds_only = false;
  // True for a verb whose plain form at the end of a question about one row asks for that row's
  // own cell ("what did the Deluxe Kit cost"), which the readings of a row's attribute give.
  bool plain_form_asks_cell = false;
  // True for a verb whose figure is always the doer's own ("owes"): said with its measure as
  // its object ("owes the most debt"), it says no more than the measure does.
  bool object_is_own_figure = false;
};

// The verb `word` (lowered) is a form of; null when it is none of the table's verbs.
const VerbMeasure* VerbMeasureOf(std::string_view word);

// True when `word` (lowered) is a word of `verb`'s measure ("revenue" of "made", "points" of
// "scored").
bool NamesMeasureOf(const VerbMeasure& verb, std::string_view word);

// The visible number columns of `table` whose name holds a word of `verb`'s measure, in the
// table's order; of several, the one that is the whole measure ("sleep_total" beside
// "sleep_rem") when one is. Ids, years and places in a ranking measure nothing a verb does.
std::vector<const VColumn*> FiguresOfVerb(const VTable& table, const VerbMeasure& verb);

}  // namespace ks::answer
