// File: answer/engine/rows_counted.h
//
// One count of rows asked of the source in a short query of its own, for checks that must know
// how many rows some conditions keep before a reading is trusted (each of two values on one
// row, a value's rows the same in two columns). A count that cannot be written or that the
// source does not give leaves the check unsure, never failed.
//
// Stateless; safe on any thread.
//
// Example:
//   Choices count{.v = 1, .source_id = read.source_id, .table = read.table, .filters = kept,
//                 .output = "number"};
//   count.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
//   std::optional<int64_t> rows = RowsCounted(ctx, source, vocab, calendar, count);
#pragma once

#include <cstdint>
#include <optional>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "plugin/plugin.h"

namespace ks::answer {

// The one count `count` asks, run on `source` under a short timeout; nullopt when no SQL is
// written for it, the source refuses it or the driver fails, or no count comes back. A context
// that was cancelled or ran out of time throws.
std::optional<int64_t> RowsCounted(const Context& ctx, const plugin::Source& source,
                                   const Vocab& vocab, const Calendar& calendar,
                                   const Choices& count);

}  // namespace ks::answer
