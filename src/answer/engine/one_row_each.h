// File: answer/engine/one_row_each.h
//
// A reading that sets two named values against each other by one cell of each
// (Parsed::one_row_each: "which nation had the better time, Poland or Ukraine", "the difference
// in gold between the second and third rank") was sure from the sampled cells that each value
// names rows, not that it names only one: a rank with ties or a nation listed twice would give
// a figure of two rows, so the reader left it incomplete. The engine counts, in one bounded
// query per value under the reading's own conditions, the rows each value picks; where each
// picks exactly one, the reading is complete.
//
// Stateless; safe on any thread.
//
// Example:
//   std::optional<Parsed> sure = OneRowEachBorneOut(ctx, *opened.source, *vocab, calendar, read);
//   if (sure) RunChoices(sure->choices);
#pragma once

#include <optional>

#include "answer/calendar.h"
#include "answer/reader.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "plugin/plugin.h"

namespace ks::answer {

// The reading of `parsed` made complete with its choices kept aside
// (Parsed::choices_if_one_row_each), when the source holds each of the two values of
// Parsed::one_row_each on exactly one row; nullopt otherwise, and when the source does not
// answer.
std::optional<Parsed> OneRowEachBorneOut(const Context& ctx, const plugin::Source& source,
                                         const Vocab& vocab, const Calendar& calendar,
                                         const Parsed& parsed);

}  // namespace ks::answer
