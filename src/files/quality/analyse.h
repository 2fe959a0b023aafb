// File: files/quality/analyse.h
//
// The quality analysis of a read and profiled file: every check in its fixed
// order (column checks column by column, then the file checks), the issues
// sorted by severity, impact and rows, and the report of nine keys ("rows",
// "columns", "measures", "issues", "timeliness", "comparison",
// "score_before", "score_after", "profile"). The sorted issues stay with
// their row masks on the profiling evidence (QualityState) so the fixes act
// on the rows the last analysis marked.
//
// No state of its own; the caller must not analyse or fix one file from two
// threads at once.
//
// Example:
//   ProfileResult result = ProfileRows(parsed.rows, parsed.columns, ...);
//   parsed.profile = std::move(result.profile);
//   parsed.internal = std::make_shared<Internals>(std::move(result.internals));
//   Json report = Analyse(parsed, findings, nullptr, nullptr, nullptr, nullptr);
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "files/core/parsed.h"
#include "files/core/progress.h"
#include "files/quality/internals.h"
#include "files/quality/issue.h"

namespace ks::files::quality {

// What the analysis leaves for the fixes: the sorted issues with their masks
// and the measure columns.
struct QualityState {
  Issues issues;
  std::vector<std::string> measures;
};

// The profiling evidence a read file carries in its `internal` field, with
// the quality state of its last analysis.
struct Evidence {
  Internals internals;
  QualityState quality;
};

// Analyses `parsed`, whose `profile` and `internal` (a std::shared_ptr<Evidence>)
// are set. `findings`: the total-row records (an array, possibly empty);
// `layout`, `baseline`, `rules`: null when not given. Writes parsed.summary,
// parsed.quality and the evidence's quality state; returns the report.
// Progress goes to `progress` when set; its exceptions end the analysis.
// `today`: the date timeliness is judged at (the local date when unset).
Json Analyse(core::Parsed& parsed, const Json& findings, const Json* layout, const Json* baseline,
             const Json* rules, core::Progress* progress,
             std::optional<core::Date> today = std::nullopt);

// The evidence of a profiled file, or null when it holds none.
Evidence* EvidenceOf(core::Parsed& parsed);
const Evidence* EvidenceOf(const core::Parsed& parsed);

}  // namespace ks::files::quality
