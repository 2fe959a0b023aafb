/*
 * Saves quality reports of datasets, picks the earlier report that a new file is compared with,
 * and writes a table out as CSV or Parquet. SaveQualityRecord lifts score and status out of the
 * report into columns of their own, so LatestQualityScores can list them without decoding any
 * JSON. QualityRecords and FindQualityBaseline turn rows into records through RecordOf. The
 * queries take the highest id as the newest record, which rests on SaveQualityRecord choosing ids
 * in rising order under the write lock. ExportTable shares no state with the rest and copies rows
 * through a second, in-memory database.
 */
#include "files/store/quality.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <set>

#include "base/json.h"
#include "base/text.h"
#include "files/store/datasets.h"
#include "files/store/times.h"
#include "files/store/value.h"

namespace ks::files::store {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Lowest share of common columns that FindQualityBaseline accepts, counted over the union of both
// column sets. With 5 columns asked and 5 recorded, 4 in common give 4 / 6 = 0.67 and pass, while
// 3 in common give 3 / 7 = 0.43 and do not.
constexpr double kMinOverlap = 0.6;

// Lower case and with the dot, because IsWorkbook compares these with the result of Extension.
const char* const kWorkbookExtensions[] = {".xlsx", ".xlsm", ".xltx", ".xls"};

// The last dot counts only when no path separator follows it: "Q1.Sales.XLSX" gives ".xlsx", but
// "v1.2/sales" gives "" because that dot belongs to a directory.
std::string Extension(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos) return "";
  return absl::AsciiStrToLower(name.substr(dot));
}

// Cuts off as many characters as Extension found, so "Sales.xlsx" and "sales.CSV" both become
// "sales". A directory part stays in the stem.
std::string Stem(const std::string& name) {
  std::string ext = Extension(name);
  return absl::AsciiStrToLower(name.substr(0, name.size() - ext.size()));
}

// Gives null for a value that is not text. Text that does not parse comes back as a discarded
// value instead of an exception, so callers must test is_discarded() before they store the result.
ordered_json Decode(const json& text) {
  if (!text.is_string()) return nullptr;
  return ordered_json::parse(text.get<std::string>(), nullptr, /*allow_exceptions=*/false);
}

// A stored row with its report and summary decoded, member order kept.
QualityRecord RecordOf(const RowMap& row) {
  // An ordered_json object, since a plain json object would sort the members by name.
  QualityRecord record = ordered_json::object();
  for (const auto& [key, value] : row.items()) {
    if (key == "report_json") {
      // Unreadable JSON becomes null here, so one damaged report does not fail the whole listing.
      ordered_json report = Decode(value);
      record["report"] = report.is_discarded() ? ordered_json(nullptr) : report;
    } else if (key == "summary_json") {
      ordered_json summary =
          value.is_string() && !value.get<std::string>().empty() ? Decode(value) : nullptr;
      record["summary"] = summary.is_discarded() ? ordered_json(nullptr) : summary;
    } else {
      record[key] = value;
    }
  }
  return record;
}

// "score_final" wins over "score_after", and a key whose value is not an object is passed over.
// Null when neither fits, which SaveQualityRecord stores as a NULL score and status.
json ScoreObject(const json& report) {
  for (const char* key : {"score_final", "score_after"}) {
    if (report.contains(key) && report[key].is_object()) return report[key];
  }
  return nullptr;
}

// A named sheet in the summary is enough; otherwise the file extension decides. The record must
// hold a "summary" member, as RecordOf gives it for rows selected with summary_json, because
// operator[] on a const object may not be asked for a missing key.
bool IsWorkbook(const QualityRecord& record) {
  const ordered_json& summary = record["summary"];
  if (summary.is_object() && summary.contains("sheet") && summary["sheet"].is_string() &&
      !summary["sheet"].get<std::string>().empty()) {
    return true;
  }
  // A NULL filename is read as "", which has no extension and so is no workbook.
  std::string ext = Extension(record.value("filename", ordered_json("")).is_string()
                                  ? record["filename"].get<std::string>()
                                  : std::string());
  return std::find(std::begin(kWorkbookExtensions), std::end(kWorkbookExtensions), ext) !=
         std::end(kWorkbookExtensions);
}

std::string TextOf(const ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : "";
}

}  // namespace

int64_t SaveQualityRecord(Store& store, const Context& ctx, int64_t dataset_id,
                          const std::string& filename, const json& report, const json& summary,
                          int64_t load_id) {
  ctx.Check();
  json score = ScoreObject(report);
  json overall = score.is_object() && score.contains("overall") ? score["overall"] : json(nullptr);
  json status = score.is_object() && score.contains("status") ? score["status"] : json(nullptr);
  json summary_text =
      summary.is_object() && !summary.empty() ? json(ToJson(summary)) : json(nullptr);
  // Taken before the highest id is read and held until the insert is done; otherwise two writers
  // could both compute the same id.
  auto write = store.Lock();
  Conn conn = store.Connect();
  int64_t id = conn.Int("SELECT COALESCE(MAX(id), 0) + 1 FROM _meta_dataset_quality");
  conn.Exec(
      "INSERT INTO _meta_dataset_quality (id, dataset_id, filename, created_at, score, status, "
      "report_json, "
      "summary_json, load_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {id, dataset_id, filename, NowIso(), overall, status, ToJson(report), summary_text,
       load_id == 0 ? json(nullptr) : json(load_id)});
  return id;
}

std::vector<QualityRecord> QualityRecords(Store& store, const Context& ctx, int64_t dataset_id) {
  std::vector<QualityRecord> records;
  for (const RowMap& row :
       store.QueryJ(ctx, "SELECT * FROM _meta_dataset_quality WHERE dataset_id=? ORDER BY id DESC",
                    {dataset_id})) {
    records.push_back(RecordOf(row));
  }
  return records;
}

// Newest goes by id, not by created_at. A dataset without any quality record has no entry in the
// map.
std::map<int64_t, json> LatestQualityScores(Store& store, const Context& ctx) {
  std::map<int64_t, json> scores;
  for (const RowMap& row :
       store.QueryJ(ctx,
                    "SELECT dataset_id, score, status, created_at FROM _meta_dataset_quality q "
                    "WHERE id = (SELECT MAX(id) FROM _meta_dataset_quality q2 WHERE "
                    "q2.dataset_id = q.dataset_id)")) {
    scores[Int64(row, "dataset_id")] = {
        {"score", row["score"]}, {"status", row["status"]}, {"checked_at", row["created_at"]}};
  }
  return scores;
}

// Tries three matches in falling order of certainty: dataset id, file stem, column overlap. The
// candidates are sorted newest first, so the first hit in a pass is the newest one.
std::optional<QualityRecord> FindQualityBaseline(Store& store, const Context& ctx,
                                                 std::optional<int64_t> dataset_id,
                                                 const std::string& filename,
                                                 const std::string& sheet,
                                                 const std::vector<std::string>& columns) {
  std::vector<QualityRecord> candidates;
  // Yields at most one candidate per dataset: its newest record that has a summary. If record 7
  // has a summary and the later record 9 has none, 7 is taken. The join drops records whose
  // dataset is no longer registered.
  for (const RowMap& row : store.QueryJ(
           ctx,
           "SELECT q.* FROM _meta_dataset_quality q JOIN _meta_datasets d ON d.id = q.dataset_id "
           "WHERE "
           "q.summary_json IS NOT NULL AND q.id = (SELECT MAX(q2.id) FROM _meta_dataset_quality q2 "
           "WHERE "
           "q2.dataset_id = q.dataset_id AND q2.summary_json IS NOT NULL) ORDER BY q.id DESC")) {
    QualityRecord record = RecordOf(row);
    // Sheets of one workbook share a stem, so the stem pass could otherwise match the wrong sheet.
    // The record is dropped before all three passes, also when it names no sheet at all. Without a
    // requested sheet nothing is dropped here.
    if (!sheet.empty() && IsWorkbook(record) &&
        Stem(TextOf(record["filename"])) == Stem(filename)) {
      const ordered_json& summary = record["summary"];
      std::string their_sheet =
          summary.is_object() && summary.contains("sheet") ? TextOf(summary["sheet"]) : "";
      if (their_sheet != sheet) continue;
    }
    candidates.push_back(std::move(record));
  }
  if (dataset_id) {
    for (const QualityRecord& c : candidates) {
      if (c["dataset_id"].is_number() && c["dataset_id"].get<int64_t>() == *dataset_id) return c;
    }
  }
  std::string stem = Stem(filename);
  for (const QualityRecord& c : candidates) {
    std::string theirs = Stem(TextOf(c["filename"]));
    // Empty stems are kept from matching each other, since two nameless files have nothing in
    // common.
    if (!stem.empty() && !theirs.empty() && theirs == stem) return c;
  }
  // A set, so a column name given twice counts once in the overlap.
  std::set<std::string> asked(columns.begin(), columns.end());
  // Points into candidates, which must not change from here until the record is copied out by the
  // return.
  const QualityRecord* best = nullptr;
  double best_overlap = -1;
  for (const QualityRecord& c : candidates) {
    const ordered_json& summary = c["summary"];
    if (!summary.is_object() || !summary.contains("columns") || !summary["columns"].is_object() ||
        summary["columns"].empty()) {
      continue;
    }
    size_t shared = 0;
    size_t extra = 0;
    for (const auto& [name, value] : summary["columns"].items())
      (asked.contains(name) ? shared : extra)++;
    // Asked columns plus the recorded ones not asked for make up the union, so both missing and
    // additional columns lower the result.
    double overlap = static_cast<double>(shared) /
                     static_cast<double>(std::max<size_t>(asked.size() + extra, 1));
    // Strictly greater, so on a tie the newer record, seen first, stays.
    if (overlap > best_overlap) {
      best_overlap = overlap;
      best = &c;
    }
  }
  if (best != nullptr && best_overlap >= kMinOverlap) return *best;
  return std::nullopt;
}

// The format is checked before any database is opened, so an unknown one fails without touching
// the path.
void ExportTable(Store& store, const Context& ctx, const std::string& table,
                 const std::string& path, const std::string& format) {
  std::string options;
  if (format == "csv") {
    options = "(HEADER, DELIMITER ',')";
  } else if (format == "parquet") {
    options = "(FORMAT PARQUET)";
  } else {
    throw InvalidArgument("unknown export format " + Quote(format));
  }
  ctx.Check();
  // The files database reaches no file but its own, so the rows go through a
  // private in-memory database that may write this one file.
  Conn conn = store.Connect();
  duck::Database side(":memory:");
  // Declared after the database it belongs to, so that it is closed first.
  duck::Connection out(side);
  {
    duck::Result res;
    duck::Query(conn.get(), absl::StrCat("SELECT * FROM ", Q(table)), res);
    // The export table is built from the result's own column names and types, because the chunks
    // are appended as they are and must fit its columns.
    std::vector<std::string> defs;
    for (idx_t c = 0; c < duckdb_column_count(res.get()); c++) {
      duck::LogicalType type(duckdb_column_logical_type(res.get(), c));
      defs.push_back(absl::StrCat(Q(duckdb_column_name(res.get(), c)), " ", TypeName(type.get())));
    }
    duck::Exec(out.get(), absl::StrCat("CREATE TABLE export (", absl::StrJoin(defs, ", "), ")"));
    duckdb_appender appender = nullptr;
    if (duckdb_appender_create(out.get(), nullptr, "export", &appender) != DuckDBSuccess) {
      // The appender has to be destroyed even when its creation failed.
      duckdb_appender_destroy(&appender);
      throw DatabaseError("cannot prepare the export");
    }
    for (;;) {
      duck::Chunk chunk(duckdb_fetch_chunk(*res.get()));
      if (chunk.get() == nullptr || duckdb_data_chunk_get_size(chunk.get()) == 0) break;
      if (duckdb_append_data_chunk(appender, chunk.get()) != DuckDBSuccess) {
        // The message is copied first, because the error text belongs to the appender and goes
        // away with it.
        std::string message =
            duckdb_appender_error(appender) ? duckdb_appender_error(appender) : "export failed";
        duckdb_appender_destroy(&appender);
        throw DatabaseError(message);
      }
    }
    // Closes the appender, which hands rows it still buffers to the export table, so this must
    // come before the COPY reads that table.
    duckdb_appender_destroy(&appender);
  }
  duck::Exec(out.get(),
             absl::StrCat("COPY (SELECT * FROM export) TO ", Literal(path), " ", options));
}

}  // namespace ks::files::store
