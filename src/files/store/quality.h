// File: files/store/quality.h
//
// Quality records of datasets (_meta_dataset_quality) and the export of a
// table to a CSV or Parquet file.
//
// Records read back keep the member order of their stored JSON, so the
// dimensions, reasons and columns of a report list as they were written.
//
// Example:
//   int64_t id = SaveQualityRecord(store, ctx, 3, "sales.csv", report, summary, load_id);
//   auto baseline = FindQualityBaseline(store, ctx, std::nullopt, "Sales.xlsx", "", columns);
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/context.h"
#include "files/store/store.h"

namespace ks::files::store {

// A record as a map of its stored columns, with "report" and "summary" (null
// when none) decoded in place of report_json and summary_json.
using QualityRecord = nlohmann::ordered_json;

// Write lock. Score and status come from the report's "score_final" object,
// else its "score_after" object. An empty summary is stored as NULL; a load
// id of 0 as NULL.
int64_t SaveQualityRecord(Store& store, const Context& ctx, int64_t dataset_id,
                          const std::string& filename, const nlohmann::json& report,
                          const nlohmann::json& summary, int64_t load_id);

// The dataset's records, newest first.
std::vector<QualityRecord> QualityRecords(Store& store, const Context& ctx, int64_t dataset_id);

// For every dataset its newest record's "score", "status" and "checked_at".
std::map<int64_t, nlohmann::json> LatestQualityScores(Store& store, const Context& ctx);

// The earlier record a new file should be compared with: the given dataset's,
// else one of a file with the same stem (and, for workbooks, the same sheet),
// else one whose columns overlap the given ones by at least 60%.
std::optional<QualityRecord> FindQualityBaseline(Store& store, const Context& ctx,
                                                 std::optional<int64_t> dataset_id,
                                                 const std::string& filename,
                                                 const std::string& sheet,
                                                 const std::vector<std::string>& columns);

// Writes the table to `path` as "csv" (with a header) or "parquet". Other
// formats fail with InvalidArgument "unknown export format %q".
void ExportTable(Store& store, const Context& ctx, const std::string& table,
                 const std::string& path, const std::string& format);

}  // namespace ks::files::store
