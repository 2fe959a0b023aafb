// File: files/quality/score.h
//
// The quality score of an analysed file: a mark from 0 to 100 with a status
// a non-specialist can read ("Healthy", "Needs review", "Poor"), broken down
// into completeness, validity, uniqueness, consistency and timeliness. Open
// issues cost their score dimension by the share of rows (or of a measure)
// they touch; an issue resolved by setting rows aside costs completeness
// instead; an open high-severity issue caps the overall mark.
//
// RecommendedDecisions gives every issue's recommended action; the analysis
// scores with and without them, and a direct add applies them.
//
// Pure functions over constant tables; callable from any thread.
//
// Example:
//   Decisions decisions = RecommendedDecisions(report["issues"]);
//   Json after = Score(report["issues"], &decisions, parsed.profile, timeliness, nullptr);
//   after["overall"]   // 93
#pragma once

#include <map>
#include <string>

#include "files/quality/issue.h"

namespace ks::files::quality {

// Issue id to the action decided for it.
using Decisions = std::map<std::string, std::string, std::less<>>;

// The recommended action of every issue that names one; a later issue with
// the same id replaces an earlier one.
Decisions RecommendedDecisions(const Json& issues);

// The score record ({"overall", "status", "status_label", "capped_by",
// "dimensions"}). `decisions` null: the file as it is; otherwise each issue as
// if its decided action (or, lacking one, its recommended action) were taken.
// `timeliness` and `comparison` are null when there are none.
Json Score(const Json& issues, const Decisions* decisions, const Json& profile,
           const Json& timeliness, const Json& comparison);

// The filled share of the columns, 0 to 100, numbers, dates and codes
// counting twice; 100 for a profile without columns.
double Completeness(const Json& profile);

}  // namespace ks::files::quality
