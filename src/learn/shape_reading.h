// File: learn/shape_reading.h
//
// An expert's query, once read into its shape, as the choices of one table: the steps the fix
// proposer builds on, and the small helpers they share (column names rewritten or listed,
// names for measures, periods in words, a table's key column).
//
// Pure functions over their arguments: safe from any thread.
//
// Example:
//   ShapeReading read = ChoicesFromShape(vocab, calendar, "revenue by region", shape, table);
//   if (read.ok) Use(read.choices);
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/expert_sql.h"
#include "answer/vocab.h"
#include "learn/proposal.h"

namespace ks::learn {

// The choices an expert's query makes over one table, with at most one measure draft for a
// figure the usual choices cannot say. `ok` is false when the query does not fit choices.
struct ShapeReading {
  answer::Choices choices;
  std::optional<MeasureDraft> draft;
  bool ok = false;
};

// Reads the shape over `table` as it is written (qualifiers kept in expressions).
ShapeReading ChoicesFromShapeOn(const answer::Vocab& vocab, const answer::Calendar& calendar,
                                std::string_view question, const answer::SqlShape& shape,
                                const answer::VTable& table);
// The same over the shape with every qualifier dropped ("SUM(o.amount)" reads "SUM(amount)").
ShapeReading ChoicesFromShape(const answer::Vocab& vocab, const answer::Calendar& calendar,
                              std::string_view question, const answer::SqlShape& shape,
                              const answer::VTable& table);

// (qualifier, name) -> the name to write.
using Renaming = std::function<std::string(const std::string& qualifier, const std::string& name)>;

// A copy of the shape with its columns renamed: item expressions, columns and aggregated
// arguments, condition columns (their qualifiers dropped) and GROUP BY names.
answer::SqlShape RenameShape(const answer::SqlShape& shape, const Renaming& renaming);
// `text` with every "a.b" column reference (the last pair of a three-part name) replaced by
// renaming(a, b) as it stands; every other character kept.
std::string RewriteColumns(std::string_view text, const Renaming& renaming);

struct ColumnRef {
  std::string qualifier;  // "" when the query wrote none
  std::string name;
};
// The column references of a shape, in order: in the item expressions, in the conditions,
// then the GROUP BY names. SQL words, function names and aliases are not references.
std::vector<ColumnRef> ColumnRefs(const answer::SqlShape& shape);

// A phrase the calendar reads back to the period's own dates, else the period's label.
std::string PeriodPhrase(const answer::Calendar& calendar, const answer::Period& period);
// The day after a "YYYY-MM-DD" text; any other text unchanged.
std::string NextDay(std::string_view text);
// The table's key column: named by its grain ("one row per invoice_no"), else the first of
// <name>_id, _no, _code with the name singular then as it stands; "" when none.
std::string KeyOf(const answer::VTable& table);
// The item's alias as a measure name ("net_sales_inr" -> "Net sales"), the fallback when the
// index is out of range or the item has no alias.
std::string MeasureName(const std::vector<answer::ShapeItem>& items, size_t index,
                        std::string_view fallback);
// The question's left-over words (lower case) sharing a stem with a word of `name`, the whole
// name left out; sorted, without repeats.
std::vector<std::string> SynonymsFrom(const answer::Vocab& vocab, const answer::Calendar& calendar,
                                      std::string_view question, std::string_view name);
// Values in their plain forms, joined with ", ".
std::string JoinValues(const std::vector<nlohmann::json>& values);

}  // namespace ks::learn
