// File: plugins/files/side_tables.h
//
// What a load keeps beside a dataset's table: the rows that its decisions or
// the loader set aside, in "_dq_quarantine_<id>", and the values that its
// fixes changed, in "_dq_changes_<id>". Every row carries the id of its load
// record (`load_id`), so that undoing a load removes exactly its rows and the
// set-aside download can group them by load. A table is created by the first
// load that has a row for it; later loads add the columns it lacks.
//
// The set-aside table opens with five fixed columns (data_row, reason,
// source_file, set_aside_at, load_id) followed by the file's columns. The
// database compares column names without regard to case, so a file column
// named like a fixed column, or like an earlier file column but for case, is
// kept under a name with a number added ("load_id_2"); no value is lost and
// none lands in a fixed column.
//
// Only the columns the caller lists are kept: a column left out of the load
// (dropped personal data, say) appears nowhere in either table. Values are
// written as given; masking is the caller's.
//
// Example:
//   SideRecord side{.source_file = "sales.csv", .columns = {"Region", "Amount"}};
//   side.set_aside.push_back({.data_row = 4, .reasons = {"total row"}, .values = {...}});
//   KeepSideRecord(conn, 7, load_id, NowIso(), side);  // inside the load's transaction
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/store/store.h"

namespace ks::plugins::files {

// One row set aside: its data-row number (from 1), why, and its cells by file
// column name (a column without a cell is NULL).
struct SetAsideRow {
  int64_t data_row = 0;
  std::vector<std::string> reasons;
  std::map<std::string, std::string> values;
};

// One value a fix changed.
struct ChangedValue {
  int64_t data_row = 0;
  std::string column;
  std::string old_value;
  std::string new_value;
  std::string fix;
};

struct SideRecord {
  std::string source_file;
  // The file's columns to keep, in order; cells and changes of other columns
  // are not kept.
  std::vector<std::string> columns;
  std::vector<SetAsideRow> set_aside;
  std::vector<ChangedValue> changes;
};

std::string SetAsideTable(int64_t dataset_id);
std::string ChangesTable(int64_t dataset_id);

// The set-aside table's column for each file column, in order: the name
// itself, or with "_2", "_3", ... added when it equals a fixed column or an
// earlier name without regard to case.
std::vector<std::string> SetAsideColumnNames(const std::vector<std::string>& file_columns);

// Appends the record's rows to the dataset's two tables, each row with
// `load_id` and the set-aside rows with `set_aside_at` = `now`. Writes no
// table that would get no row. REQUIRES: the store's write lock is held;
// inside the load's transaction when the rows must land with it.
void KeepSideRecord(ks::files::store::Conn& conn, int64_t dataset_id, int64_t load_id,
                    const std::string& now, const SideRecord& record);

}  // namespace ks::plugins::files
