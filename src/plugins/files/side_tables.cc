/*
 * Writes the rows a load set aside and the values it changed into two tables named after the
 * dataset. KeepSideRecord builds both sets of rows in memory and hands them to the store with an
 * explicit column list, so the order of cells in a row must match the order of names.
 */
#include "plugins/files/side_tables.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <set>

namespace ks::plugins::files {
namespace {

namespace store = ks::files::store;

// These names must stay in lower case: SetAsideColumnNames puts them into its taken set as they
// are and looks up lower-cased names there.
const std::vector<std::string>& FixedSetAsideColumns() {
  static const std::vector<std::string> kFixed = {"data_row", "reason", "source_file",
                                                  "set_aside_at", "load_id"};
  return kFixed;
}

const std::vector<std::string> kIntegerColumns = {"data_row", "load_id"};

}  // namespace

std::string SetAsideTable(int64_t dataset_id) {
  return absl::StrFormat("_dq_quarantine_%d", dataset_id);
}

std::string ChangesTable(int64_t dataset_id) {
  return absl::StrFormat("_dq_changes_%d", dataset_id);
}

std::vector<std::string> SetAsideColumnNames(const std::vector<std::string>& file_columns) {
  std::set<std::string> taken;
  for (const std::string& fixed : FixedSetAsideColumns()) taken.insert(fixed);
  std::vector<std::string> names;
  names.reserve(file_columns.size());
  for (const std::string& column : file_columns) {
    std::string name = column;
    // Each try starts again from the file's own name, not from the last attempt. "Reason" clashes
    // with a fixed column and becomes "Reason_2"; columns "load_id" and "load_id_2" become
    // "load_id_2" and "load_id_2_2".
    for (int suffix = 2; taken.count(absl::AsciiStrToLower(name)) > 0; suffix++) {
      name = absl::StrCat(column, "_", suffix);
    }
    taken.insert(absl::AsciiStrToLower(name));
    names.push_back(std::move(name));
  }
  return names;
}

void KeepSideRecord(store::Conn& conn, int64_t dataset_id, int64_t load_id, const std::string& now,
                    const SideRecord& record) {
  if (!record.set_aside.empty()) {
    std::vector<std::string> names = FixedSetAsideColumns();
    std::vector<std::string> kept = SetAsideColumnNames(record.columns);
    names.insert(names.end(), kept.begin(), kept.end());
    std::vector<std::vector<nlohmann::json>> rows;
    rows.reserve(record.set_aside.size());
    for (const SetAsideRow& set_aside : record.set_aside) {
      // The first five cells follow the order of FixedSetAsideColumns, and the loop below adds one
      // cell for each kept column, null where the row has none, so every row is as wide as names.
      std::vector<nlohmann::json> row = {set_aside.data_row, absl::StrJoin(set_aside.reasons, "; "),
                                         record.source_file, now, load_id};
      for (const std::string& column : record.columns) {
        auto cell = set_aside.values.find(column);
        row.push_back(cell == set_aside.values.end() ? nlohmann::json()
                                                     : nlohmann::json(cell->second));
      }
      rows.push_back(std::move(row));
    }
    store::AppendByName(conn, SetAsideTable(dataset_id), names, kIntegerColumns, rows);
  }

  std::vector<std::vector<nlohmann::json>> changes;
  for (const ChangedValue& change : record.changes) {
    // The comparison is exact, case included, and drops changes to columns the caller did not
    // list.
    if (std::find(record.columns.begin(), record.columns.end(), change.column) ==
        record.columns.end()) {
      continue;
    }
    changes.push_back({change.data_row, change.column, change.old_value, change.new_value,
                       change.fix, record.source_file, load_id});
  }
  store::AppendByName(
      conn, ChangesTable(dataset_id),
      {"data_row", "column_name", "old_value", "new_value", "fix", "source_file", "load_id"},
      kIntegerColumns, changes);
}

}  // namespace ks::plugins::files
