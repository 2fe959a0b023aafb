// File: answer/engine/same_rows_value.h
//
// A value said that stands as a cell of two columns ("Social Security Administration" both as an
// agency and as a bureau, Parsed::values_of_columns) leaves the reader unsure which column is
// meant. Where the two columns hold it on exactly the same rows, the rows picked, and so the
// answer, are the same either way: the engine counts, in three bounded queries, the rows of the
// value in each column and in both; where all three agree, it reads the question once more with
// the value placed in the first column and answers that reading when it is complete.
//
// Stateless; safe on any thread.
//
// Example:
//   std::optional<Parsed> placed =
//       ValueOnSameRowsPlaced(ctx, *opened.source, *vocab, calendar, question, parsed);
//   if (placed) RunChoices(placed->choices);
#pragma once

#include <optional>
#include <string_view>

#include "answer/calendar.h"
#include "answer/reader.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "plugin/plugin.h"

namespace ks::answer {

// The reading of `question` with its one value of two columns placed in the first of them, when
// `parsed` is incomplete with exactly one such value held by exactly two columns, both hold it
// on the same rows (one at least), and the reading so placed is complete; nullopt otherwise, and
// when the source does not answer.
std::optional<Parsed> ValueOnSameRowsPlaced(const Context& ctx, const plugin::Source& source,
                                            const Vocab& vocab, const Calendar& calendar,
                                            std::string_view question, const Parsed& parsed);

}  // namespace ks::answer
