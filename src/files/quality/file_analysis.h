// File: files/quality/file_analysis.h
//
// The whole quality road of a read file, as a direct add and the quality
// command take it: every column profiled, the grand-total rows found in the
// number columns, and the analysis with those findings. Leaves the profile,
// the evidence, the summary and the report on the read file.
//
// No state of its own; one read file belongs to one thread at a time.
//
// Example:
//   core::Parsed parsed = readers::Parse(bytes, "sales.csv", "");
//   FileAnalysis analysis = ProfileAndAnalyse(parsed);
//   analysis.report["score_before"]["overall"]
#pragma once

#include <optional>
#include <vector>

#include "files/core/parsed.h"
#include "files/core/progress.h"
#include "files/load/total_rows.h"
#include "files/quality/issue.h"

namespace ks::files::quality {

struct FileAnalysis {
  std::vector<load::TotalRow> totals;  // the grand-total rows found
  Json report;                         // the quality report, as parsed.quality holds it
};

// Profiles `parsed` (settling its column types), finds its total rows over
// the BIGINT and DOUBLE columns and analyses it. `today` is the date future
// dates are judged against (the local date when unset). Progress exceptions
// pass through. The evidence left on `parsed` holds no rows: the analysis
// reads parsed.rows in place, and nothing after it needs them.
FileAnalysis ProfileAndAnalyse(core::Parsed& parsed, core::Progress* progress = nullptr,
                               std::optional<core::Date> today = std::nullopt);

}  // namespace ks::files::quality
