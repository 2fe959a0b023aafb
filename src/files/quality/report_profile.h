// File: files/quality/report_profile.h
//
// The columns as the quality report shows them, and the columns that decide
// how other checks read the file: the rows that repeat an earlier one, the
// column that identifies records, and the columns holding personal data,
// whose examples are masked wherever an issue quotes them.
//
// Pure functions; callable from any thread.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "files/core/parsed.h"
#include "files/core/rows.h"
#include "files/quality/internals.h"
#include "files/quality/issue.h"

namespace ks::files::quality {

// One mark per data row: the row repeats an earlier row cell for cell.
Mask RepeatedRows(const core::Rows& rows, int64_t data_rows);

// The name of the column that identifies records, or "" when none qualifies.
std::string KeyColumn(const Json& profile, const std::vector<core::ColumnGuess>& columns);

// The names of the columns the profile marks personal.
std::set<std::string, std::less<>> PersonalColumns(const Json& profile);

// Masks, in place, the examples of every issue about a personal column other
// than the personal-data issue itself.
void MaskPersonalExamples(Issues& issues, const Json& profile);

// The report profile: one record per column.
Json ProfileForReport(const Json& profile);

}  // namespace ks::files::quality
