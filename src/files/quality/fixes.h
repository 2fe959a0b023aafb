// File: files/quality/fixes.h
//
// Turns decisions on quality issues into changes of a read file: a fixed
// copy of its rows, the rows to set aside with their reasons, per-column
// instructions for the loader (drop, type, date order, nullable, personal
// data), every changed value, and the fixes carried out. The issues and the
// rows each concerns come from the file's last analysis (analyse.h); the
// read file itself is never changed.
//
// Only the columns a fix writes are copied while fixes run; the rows are
// copied once, at the end, or not at all by ApplyFixesTakingRows. Several fix runs over one read
// file may run at once.
//
// Example:
//   Decisions decisions = RecommendedDecisions(parsed.quality["issues"]);
//   FixResult fixed = ApplyFixes(parsed, decisions, TypesOf(parsed.columns));
//   for (const auto& [row, reasons] : fixed.quarantine) ...
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/parsed.h"
#include "files/core/rows.h"
#include "files/quality/issue.h"
#include "files/quality/score.h"

namespace ks::files::quality {

// One changed value.
struct Change {
  int64_t data_row = 0;  // row index plus one
  std::string column;
  std::string old_value;
  std::string new_value;
  std::string fix;  // the fix's label, such as "trim spaces"

  Json OldValue() const { return old_value; }
  Json NewValue() const { return new_value; }
};

struct FixResult {
  // Every data row in file order with the fixes applied; rows set aside stay.
  core::Rows rows;
  // Row index (from 0) to the reasons it is set aside, in the order given.
  std::map<int64_t, std::vector<std::string>> quarantine;
  std::vector<Change> changes;
  // Column name to the loader's instructions: "drop", "duckdb_type",
  // "date_order", "nullable", "pii", "protected".
  std::map<std::string, Json, std::less<>> column_overrides;
  // {"id", "title", "action"} per fix carried out, in order.
  Json applied = Json::array();
};

// Applies `decisions` (issue id to action) to a copy of the rows. `types`:
// each column's name to the type it will load as; a fix of a column whose
// type was changed away from the profiled one is passed over. Never fails.
FixResult ApplyFixes(const core::Parsed& parsed, const Decisions& decisions,
                     const std::map<std::string, std::string, std::less<>>& types);

// As ApplyFixes, but the fixed rows are made from parsed.rows' own cells in
// place of a copy of them, leaving parsed.rows empty: for a caller that reads
// only the fixed rows afterwards, so that a large file is not held twice.
FixResult ApplyFixesTakingRows(core::Parsed& parsed, const Decisions& decisions,
                               const std::map<std::string, std::string, std::less<>>& types);

// The text with no-break spaces made plain and zero-width and control
// characters (but tab, line feed and carriage return) removed.
std::string CleanHidden(std::string_view text);

// A group number of a "merge:1,3" action: decimal digits of any script;
// nullopt for an empty text or any other character. Reading stops once the
// value passes 2^30.
std::optional<int64_t> DigitsInt(std::string_view text);

}  // namespace ks::files::quality
