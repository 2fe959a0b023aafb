// File: answer/assembly/table_queries.h
//
// The aggregate queries the assembly runs over one table of a loaded-file source: the grain
// (what one row stands for, from counts of its key columns) and the statistics of every column
// (fill, distinct values, range, positive values, first-of-month dates) in one query each.
// Names are double-quoted; nothing from outside enters the SQL but catalogue names.
//
// Stateless; safe on any thread.
#pragma once

#include <string>
#include <vector>

#include "answer/assembly/roles.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "plugin/plugin.h"

namespace ks::answer {

// What one table's rows stand for.
struct Grain {
  std::string text;                  // "one row per invoice_no; customer_id repeats (...)"
  std::vector<std::string> repeats;  // key columns whose values repeat across rows
};

// The grain of a loaded-file table from its key columns (the first four at most): one row per
// a column whose values are all different, and a note on each column whose values repeat.
// Empty when there are no key columns, the table is empty or the query fails.
Grain FileGrain(const Context& ctx, const plugin::Source& source,
                const std::vector<std::string>& keys, const plugin::Table& table);

// The key columns of a loaded-file table: non-personal columns named "id" or ending in "_no",
// "_id", "_code" or "_number", in column order.
std::vector<std::string> FileKeyColumns(const plugin::Table& table);

// The statistics of every column of a table, in column order, from one aggregate query. Throws
// the coded query error, or Internal when the query returns other than one row.
std::vector<ColumnStats> MeasureColumns(const Context& ctx, const plugin::Source& source,
                                        const VTable& table);

}  // namespace ks::answer
