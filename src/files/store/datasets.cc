/*
 * Keeps the catalogue of datasets, the history of loads into each, and the snapshot tables that
 * let a load be undone. For an append, SnapshotForAppend copies the table before rows are added,
 * and RecordLoad then notes the load under the version in the snapshot's name and drops snapshots
 * beyond the undo limit. UndoLastLoad puts the newest snapshot back in the table's place and marks
 * the load undone. Functions that change data through a Conn leave the lock and the transaction to
 * their caller; those that write through a Store take the lock themselves.
 */
#include "files/store/datasets.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_split.h>
#include <absl/strings/strip.h>

#include <algorithm>
#include <cstdlib>

#include "base/json.h"
#include "base/strings.h"
#include "files/store/times.h"

namespace ks::files::store {
namespace {

using nlohmann::json;

constexpr int kDefaultUndoKeep = 3;
constexpr size_t kMaxNamePart = 40;
constexpr size_t kSampleQuestions = 5;

// The side tables' names follow from the dataset id alone, so undoing and deleting can find them
// without any record that they exist.
std::string QuarantineTable(int64_t id) { return absl::StrFormat("_dq_quarantine_%d", id); }
std::string ChangesTable(int64_t id) { return absl::StrFormat("_dq_changes_%d", id); }

int64_t HighestDatasetIdGiven(Conn& conn) {
  // MAX makes the query return a row even when the counter has not been written yet, and COALESCE
  // turns its NULL into 0.
  return conn.Int("SELECT COALESCE(MAX(last_id), 0) FROM _meta_ids WHERE name = 'dataset'");
}

// A table that does not exist has no columns listed, so it gives false as well. UndoLastLoad
// relies on this for datasets without side tables.
bool HasLoadIdColumn(Conn& conn, const std::string& table) {
  try {
    return conn.Int(
               "SELECT COUNT(*) FROM information_schema.columns WHERE table_name = ? AND "
               "column_name = 'load_id'",
               {table}) > 0;
  } catch (const DatabaseError&) {  // a table that cannot be described has no load column to fill
    return false;
  }
}

}  // namespace

// Example: "Q1 Sales (EU).csv" with id 7 loses its extension, becomes "Q1_Sales__EU_", is trimmed
// and lowered to "q1_sales__eu", and ends as "ds_7_q1_sales_eu". The id in the prefix keeps files
// of the same name apart.
std::string SafeTableName(std::string_view file_name, int64_t id) {
  std::string_view stem = file_name;
  size_t last_sep = file_name.find_last_of("/\\");
  size_t dot = file_name.rfind('.');
  // A dot starts an extension only after the last separator and not at position 0. So ".env" keeps
  // its text, and in "v1.2/data" the dot belongs to the directory.
  if (dot != std::string_view::npos && dot > 0 &&
      (last_sep == std::string_view::npos || dot > last_sep)) {
    stem = file_name.substr(0, dot);
  }
  std::string clean;
  // This works on bytes: a character outside ASCII becomes one underscore per byte, and the loop
  // further down merges such runs into one.
  for (char c : stem)
    clean += absl::ascii_isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
  std::string_view trimmed = clean;
  while (!trimmed.empty() && trimmed.front() == '_') trimmed.remove_prefix(1);
  while (!trimmed.empty() && trimmed.back() == '_') trimmed.remove_suffix(1);
  std::string lower = absl::AsciiStrToLower(std::string(trimmed));
  // Reached by names made only of replaced characters, such as "---.csv".
  if (lower.empty()) lower = "dataset";
  std::string single;
  for (char c : lower) {
    if (c == '_' && !single.empty() && single.back() == '_') continue;
    single += c;
  }
  // Only ASCII is left here, so cutting by bytes cannot split a character. The limit covers this
  // part alone, without the prefix and id.
  if (single.size() > kMaxNamePart) single.resize(kMaxNamePart);
  return absl::StrFormat("ds_%d_%s", id, single);
}

std::vector<json> DatasetColumns(const RowMap& row) {
  auto it = row.find("columns_json");
  if (it == row.end() || !it->is_string()) return {};
  // With exceptions off, malformed text parses to a discarded value, which is not an array and so
  // ends as an empty list.
  json decoded = json::parse(it->get<std::string>(), nullptr, /*allow_exceptions=*/false);
  if (!decoded.is_array()) return {};
  return decoded.get<std::vector<json>>();
}

std::string Str(const RowMap& row, std::string_view key) {
  auto it = row.find(std::string(key));
  if (it == row.end() || it->is_null()) return "";
  if (it->is_string()) return it->get<std::string>();
  // Other kinds come back as their JSON text, so the number 7 gives "7".
  return it->dump();
}

int64_t Int64(const RowMap& row, std::string_view key) {
  auto it = row.find(std::string(key));
  if (it == row.end() || it->is_null()) return 0;
  if (it->is_number_float()) return static_cast<int64_t>(it->get<double>());
  // Must come before the next test, because the library's is_number_integer is also true for
  // unsigned values. Text gives 0 even when it holds digits.
  if (it->is_number_unsigned()) return static_cast<int64_t>(it->get<uint64_t>());
  if (it->is_number_integer()) return it->get<int64_t>();
  return 0;
}

// Reads the leading whole number of the variable: " 5 days" gives 5. Unset, "abc" or a number too
// large for int gives 3, while "0" and "-2" give 1. The result is at least 1, so RecordLoad's
// pruning keeps the newest snapshot and its cast to size_t cannot wrap.
int UndoKeep() {
  const char* value = std::getenv("LUMEVALE_UNDO_KEEP");
  if (value == nullptr) return kDefaultUndoKeep;
  std::string_view text = ToStd(absl::StripLeadingAsciiWhitespace(value));
  size_t end = 0;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) end++;
  while (end < text.size() && absl::ascii_isdigit(static_cast<unsigned char>(text[end]))) end++;
  int keep = 0;
  if (!absl::SimpleAtoi(ToAbsl(text.substr(0, end)), &keep)) return kDefaultUndoKeep;
  return keep <= 0 ? 1 : keep;
}

std::string EncodeColumns(const std::vector<json>& columns) { return ToJson(json(columns)); }

// Keeps the id of a deleted dataset from being given again. If 5 was the highest and is deleted,
// the table's maximum may be 4, but _meta_ids still says 5 and the next id is 6. Nothing is
// reserved here: the id counts as given only after RegisterDataset, so both calls belong under one
// write lock.
int64_t NextDatasetId(Conn& conn) {
  int64_t largest = conn.Int("SELECT COALESCE(MAX(id), 0) FROM _meta_datasets");
  return std::max(largest, HighestDatasetIdGiven(conn)) + 1;
}

void RegisterDataset(Conn& conn, const DatasetRecord& r) {
  json totals = nullptr;
  if (!r.excluded_totals.empty()) totals = ToJson(json(r.excluded_totals));
  conn.Exec(
      "INSERT INTO _meta_datasets (id, table_name, original_filename, row_count, columns_json, "
      "ingested_at, "
      "description, excluded_row_count, excluded_totals_json) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {r.id, r.table_name, r.original_filename, r.row_count, r.columns_json, NowIso(),
       r.description.empty() ? json(nullptr) : json(r.description), r.excluded_row_count, totals});
  // The counter only moves up, so registering a lower id does not make higher ones available
  // again.
  if (r.id > HighestDatasetIdGiven(conn)) {
    conn.Exec("INSERT OR REPLACE INTO _meta_ids (name, last_id) VALUES ('dataset', ?)", {r.id});
  }
}

std::string SnapshotForAppend(Conn& conn, int64_t dataset_id, const std::string& table) {
  // Without any recorded load the result is 2, because the rows already in the table stand for
  // version 1. Undone loads count in the maximum too, so their versions are not used again.
  int64_t version =
      conn.Int("SELECT COALESCE(MAX(version), 1) + 1 FROM _meta_dataset_loads WHERE dataset_id = ?",
               {dataset_id});
  std::string name = absl::StrFormat("_dq_snap_%d_%d", dataset_id, version);
  // A table left under this name would make the CREATE fail.
  conn.Exec(absl::StrCat("DROP TABLE IF EXISTS ", Q(name)));
  conn.Exec(absl::StrCat("CREATE TABLE ", Q(name), " AS SELECT * FROM ", Q(table)));
  return name;
}

void AddRowCount(Conn& conn, int64_t dataset_id, int64_t rows) {
  conn.Exec("UPDATE _meta_datasets SET row_count = row_count + ? WHERE id = ?", {rows, dataset_id});
}

int64_t RecordLoad(Conn& conn, int64_t dataset_id, const std::string& filename, int64_t rows_added,
                   const std::string& snapshot_table, const std::string& actor) {
  int64_t version =
      conn.Int("SELECT COALESCE(MAX(version), 0) + 1 FROM _meta_dataset_loads WHERE dataset_id = ?",
               {dataset_id});
  // The record must carry the version in the snapshot's name. For a dataset without recorded loads
  // the query above gives 1, but its snapshot is called "_dq_snap_9_2", so the digits after the
  // last underscore set the version to 2.
  if (!snapshot_table.empty()) {
    int64_t from_name = 0;
    if (absl::SimpleAtoi(snapshot_table.substr(snapshot_table.rfind('_') + 1), &from_name))
      version = from_name;
  }
  int64_t id = conn.Int("SELECT COALESCE(MAX(id), 0) + 1 FROM _meta_dataset_loads");
  conn.Exec(
      "INSERT INTO _meta_dataset_loads (id, dataset_id, version, filename, loaded_at, rows_added, "
      "snapshot_table, "
      "actor, undone_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL)",
      {id, dataset_id, version, filename, NowIso(), rows_added,
       snapshot_table.empty() ? json(nullptr) : json(snapshot_table),
       actor.empty() ? json(nullptr) : json(actor)});
  // The record just inserted is part of this list when it has a snapshot, so the new load uses up
  // one of the kept places.
  Result kept = conn.Query(
      "SELECT id, snapshot_table FROM _meta_dataset_loads WHERE dataset_id = ? AND snapshot_table "
      "IS NOT NULL AND "
      "snapshot_table <> '' AND undone_at IS NULL ORDER BY version DESC",
      {dataset_id});
  int keep = UndoKeep();
  // With a limit of 3 and snapshots for versions 5, 4, 3 and 2, only index 3 is reached and
  // version 2 loses its table. Its record stays with a NULL snapshot, which UndoLastLoad reports
  // as too old.
  for (size_t i = static_cast<size_t>(keep); i < kept.rows.size(); i++) {
    // Inside the caller's transaction: the pruning lands with the record or not at all.
    conn.Exec(absl::StrCat("DROP TABLE IF EXISTS ", Q(kept.rows[i][1].get<std::string>())));
    conn.Exec("UPDATE _meta_dataset_loads SET snapshot_table = NULL WHERE id = ?",
              {kept.rows[i][0]});
  }
  return id;
}

int64_t RecordLoad(Store& store, const Context& ctx, int64_t dataset_id,
                   const std::string& filename, int64_t rows_added,
                   const std::string& snapshot_table, const std::string& actor) {
  ctx.Check();
  auto write = store.Lock();
  Conn conn = store.Connect();
  // Supplies the transaction that the Conn form expects, so the record and the dropped snapshots
  // are committed together.
  Transaction tx(conn);
  int64_t id = RecordLoad(conn, dataset_id, filename, rows_added, snapshot_table, actor);
  tx.Commit();
  return id;
}

std::vector<RowMap> ListDatasets(Store& store, const Context& ctx) {
  return store.QueryJ(ctx, "SELECT * FROM _meta_datasets ORDER BY id DESC");
}

std::optional<RowMap> GetDataset(Store& store, const Context& ctx, int64_t id) {
  return store.QueryOne(ctx, "SELECT * FROM _meta_datasets WHERE id = ?", {id});
}

std::vector<RowMap> ListLoads(Store& store, const Context& ctx, int64_t dataset_id) {
  return store.QueryJ(
      ctx, "SELECT * FROM _meta_dataset_loads WHERE dataset_id = ? ORDER BY version DESC",
      {dataset_id});
}

int64_t TableRowCount(Store& store, const Context& ctx, const std::string& table) {
  try {
    if (!store.TableExists(ctx, table)) return 0;
    // A table name cannot be a bound argument, so it goes into the text quoted by Q.
    return store.Int(ctx, absl::StrCat("SELECT COUNT(*) FROM ", Q(table)));
  } catch (const DatabaseError&) {  // a table dropped meanwhile counts as empty
    return 0;
  }
}

std::optional<RowMap> FindDatasetWithMatchingSchema(Store& store, const Context& ctx,
                                                    const std::vector<Column>& columns) {
  // The list is newest first, so among several matches the latest dataset is returned. Columns are
  // compared by position: the same names and types in another order do not match.
  for (const RowMap& row : ListDatasets(store, ctx)) {
    std::vector<json> stored = DatasetColumns(row);
    if (stored.size() != columns.size()) continue;
    bool same = true;
    for (size_t i = 0; i < columns.size() && same; i++) {
      same = Str(stored[i], "name") == columns[i].name && Str(stored[i], "type") == columns[i].type;
    }
    if (same) return row;
  }
  return std::nullopt;
}

std::map<int64_t, LoadSummary> LoadSummaries(Store& store, const Context& ctx) {
  std::map<int64_t, LoadSummary> summaries;
  for (const RowMap& row :
       store.QueryJ(ctx,
                    "SELECT dataset_id, version, filename, loaded_at, rows_added, "
                    "snapshot_table FROM _meta_dataset_loads WHERE undone_at IS NULL ORDER BY "
                    "dataset_id, version DESC")) {
    LoadSummary& summary = summaries[Int64(row, "dataset_id")];
    // Versions arrive in descending order, so a dataset's first row is its latest load that still
    // stands. That row alone sets last and can_undo; the older ones only raise the count.
    if (summary.loads++ == 0) {
      summary.can_undo = !Str(row, "snapshot_table").empty();
      summary.last = {{"version", row["version"]},
                      {"filename", row["filename"]},
                      {"loaded_at", row["loaded_at"]},
                      {"rows_added", row["rows_added"]}};
    }
  }
  return summaries;
}

RowMap UndoLastLoad(Store& store, const Context& ctx, int64_t dataset_id) {
  std::optional<RowMap> dataset = GetDataset(store, ctx, dataset_id);
  if (!dataset) throw UndoError("That dataset no longer exists");
  std::string table = Str(*dataset, "table_name");
  auto write = store.Lock();
  Conn conn = store.Connect();
  std::optional<RowMap> load = conn.QueryOne(
      "SELECT id, version, filename, rows_added, snapshot_table FROM _meta_dataset_loads WHERE "
      "dataset_id = ? AND "
      "undone_at IS NULL ORDER BY version DESC LIMIT 1",
      {dataset_id});
  if (!load)
    throw UndoError(
        "This dataset has no recorded uploads to undo -- it was loaded before undo existed");
  std::string snapshot = Str(*load, "snapshot_table");
  // A snapshot is missing for one of two reasons: a first upload has no earlier state to copy, or
  // RecordLoad has pruned the copy. The version tells the two messages apart.
  if (snapshot.empty()) {
    if (Int64(*load, "version") == 1)
      throw UndoError("This is the dataset's first upload. To undo it, delete the dataset");
    throw UndoError(absl::StrFormat("Only the last %d uploads can be undone, and this one is older",
                                    UndoKeep()));
  }
  int64_t load_id = Int64(*load, "id");
  // The swap and all the bookkeeping share this transaction, so a failure in any later step does
  // not leave the dataset without its table.
  Transaction tx(conn);
  // The name has to be free before the snapshot can take it.
  conn.Exec(absl::StrCat("DROP TABLE ", Q(table)));
  conn.Exec(absl::StrCat("ALTER TABLE ", Q(snapshot), " RENAME TO ", Q(table)));
  // Counted afresh instead of subtracting rows_added, so row_count agrees with the table that was
  // actually restored.
  int64_t rows = conn.Int(absl::StrCat("SELECT COUNT(*) FROM ", Q(table)));
  conn.Exec("UPDATE _meta_datasets SET row_count = ? WHERE id = ?", {rows, dataset_id});
  // Either side table may be missing or have no load_id column, and a DELETE on it would then fail
  // and stop the undo.
  for (const std::string& side : {QuarantineTable(dataset_id), ChangesTable(dataset_id)}) {
    if (HasLoadIdColumn(conn, side))
      conn.Exec(absl::StrCat("DELETE FROM ", Q(side), " WHERE load_id = ?"), {load_id});
  }
  conn.Exec("DELETE FROM _meta_dataset_quality WHERE load_id = ?", {load_id});
  // The record stays as history. Its snapshot is cleared because that table now bears the
  // dataset's own name, and undone_at makes the next call pick the load before this one.
  conn.Exec("UPDATE _meta_dataset_loads SET undone_at = ?, snapshot_table = NULL WHERE id = ?",
            {NowIso(), load_id});
  tx.Commit();
  return {{"load_id", load_id},
          {"version", Int64(*load, "version")},
          {"filename", (*load)["filename"]},
          {"rows_removed", Int64(*load, "rows_added")},
          {"row_count", rows}};
}

bool DeleteDataset(Store& store, const Context& ctx, int64_t dataset_id) {
  ctx.Check();
  auto write = store.Lock();
  Conn conn = store.Connect();
  std::optional<RowMap> dataset =
      conn.QueryOne("SELECT table_name FROM _meta_datasets WHERE id = ?", {dataset_id});
  if (!dataset) return false;
  // The snapshot names are read before the load records that hold them are deleted.
  Result copies = conn.Query(
      "SELECT DISTINCT snapshot_table FROM _meta_dataset_loads WHERE dataset_id = ? AND "
      "snapshot_table IS NOT NULL "
      "AND snapshot_table <> ''",
      {dataset_id});
  Transaction tx(conn);
  for (const std::string& table :
       {Str(*dataset, "table_name"), QuarantineTable(dataset_id), ChangesTable(dataset_id)}) {
    conn.Exec(absl::StrCat("DROP TABLE IF EXISTS ", Q(table)));
  }
  for (const auto& row : copies.rows)
    conn.Exec(absl::StrCat("DROP TABLE IF EXISTS ", Q(row[0].get<std::string>())));
  conn.Exec("DELETE FROM _meta_dataset_loads WHERE dataset_id = ?", {dataset_id});
  conn.Exec("DELETE FROM _meta_dataset_quality WHERE dataset_id = ?", {dataset_id});
  // The counter in _meta_ids is left as it is, so NextDatasetId does not hand this id out again.
  conn.Exec("DELETE FROM _meta_datasets WHERE id = ?", {dataset_id});
  tx.Commit();
  return true;
}

bool UpdateDatasetDescriptions(Store& store, const Context& ctx, int64_t dataset_id,
                               const std::optional<std::string>& description,
                               const std::map<std::string, std::string>& column_descriptions) {
  ctx.Check();
  auto write = store.Lock();
  Conn conn = store.Connect();
  std::optional<RowMap> dataset =
      conn.QueryOne("SELECT * FROM _meta_datasets WHERE id = ?", {dataset_id});
  if (!dataset) return false;
  std::vector<json> columns = DatasetColumns(*dataset);
  for (json& column : columns) {
    // Columns not named in the map keep their description; a blank text removes the key entirely.
    auto it = column_descriptions.find(Str(column, "name"));
    if (it == column_descriptions.end()) continue;
    std::string text(absl::StripAsciiWhitespace(it->second));
    if (text.empty()) {
      column.erase("description");
    } else {
      column["description"] = text;
    }
  }
  // A missing description and a blank one are both stored as NULL.
  json stored = nullptr;
  if (description) {
    std::string text(absl::StripAsciiWhitespace(*description));
    if (!text.empty()) stored = text;
  }
  conn.Exec("UPDATE _meta_datasets SET columns_json = ?, description = ? WHERE id = ?",
            {EncodeColumns(columns), stored, dataset_id});
  return true;
}

RowMap DatasetUsage(Store& store, const Context& ctx, int64_t dataset_id) {
  std::optional<RowMap> dataset = store.QueryOne(
      ctx, "SELECT table_name, original_filename FROM _meta_datasets WHERE id = ?", {dataset_id});
  if (!dataset) return {{"found", false}};
  std::string table = Str(*dataset, "table_name");
  std::string filename = Str(*dataset, "original_filename");
  // A message counts when its SQL contains the table's name or its scope contains the file's name;
  // one that does both is counted once.
  std::optional<RowMap> usage = store.QueryOne(
      ctx,
      "SELECT COUNT(*) AS messages, COUNT(DISTINCT conversation_id) AS conversations, "
      "string_agg(DISTINCT question, '||') AS questions FROM _meta_chat_history WHERE "
      "(sql_generated IS NOT NULL "
      "AND sql_generated LIKE ?) OR (dataset_scope IS NOT NULL AND dataset_scope LIKE ?)",
      {absl::StrCat("%", table, "%"), absl::StrCat("%", filename, "%")});
  json samples = json::array();
  if (usage) {
    // With no matching message string_agg gives NULL and Str makes it "". Splitting that yields a
    // single empty piece, which the loop skips.
    for (absl::string_view piece : absl::StrSplit(Str(*usage, "questions"), "||")) {
      if (piece.empty()) continue;
      samples.push_back(std::string(piece));
      if (samples.size() == kSampleQuestions) break;
    }
  }
  return {{"found", true},
          {"table_name", table},
          {"original_filename", filename},
          {"conversations", usage ? Int64(*usage, "conversations") : 0},
          {"messages", usage ? Int64(*usage, "messages") : 0},
          {"sample_questions", samples}};
}

// Brings columns listed as DATE but held as text into line with their list entry. A second run
// finds nothing left to do for them: afterwards either the column is a DATE or its entry says
// VARCHAR.
std::vector<std::string> RepairTextDateColumns(Store& store, const Context& ctx) {
  ctx.Check();
  auto write = store.Lock();
  Conn conn = store.Connect();
  std::vector<std::string> converted;
  for (const RowMap& dataset : Objects(conn.Query("SELECT * FROM _meta_datasets ORDER BY id"))) {
    std::vector<json> columns = DatasetColumns(dataset);
    std::string table = Str(dataset, "table_name");
    std::vector<std::string> declared;
    for (const json& column : columns) {
      if (Str(column, "type") == "DATE") declared.push_back(Str(column, "name"));
    }
    if (declared.empty()) continue;
    for (const Column& real : TableColumns(conn, table)) {
      if (real.type != "VARCHAR" ||
          std::find(declared.begin(), declared.end(), real.name) == declared.end()) {
        continue;
      }
      std::string col = Q(real.name);
      // A text that does not read as a date would be lost as NULL: keep such a
      // column as text and make its list entry say so.
      int64_t unreadable = conn.Int(
          absl::StrCat("SELECT COUNT(*) FROM ", Q(table), " WHERE ", col, " IS NOT NULL AND trim(",
                       col, ") <> '' AND TRY_CAST(", col, " AS DATE) IS NULL"));
      bool convert = unreadable == 0;
      for (json& column : columns) {
        if (Str(column, "name") == real.name) column["type"] = convert ? "DATE" : "VARCHAR";
      }
      // One transaction for each column keeps the table's type and the list entry in step, and
      // conversions already committed stay if a later one fails.
      Transaction tx(conn);
      if (convert) {
        // Blank texts become NULL here; the count above leaves them out on purpose, so they do not
        // block the conversion.
        conn.Exec(absl::StrCat("ALTER TABLE ", Q(table), " ALTER COLUMN ", col,
                               " TYPE DATE USING TRY_CAST(", col, " AS DATE)"));
      }
      conn.Exec("UPDATE _meta_datasets SET columns_json = ? WHERE id = ?",
                {EncodeColumns(columns), Int64(dataset, "id")});
      tx.Commit();
      if (convert) converted.push_back(absl::StrCat(table, ".", real.name));
    }
  }
  return converted;
}

}  // namespace ks::files::store
