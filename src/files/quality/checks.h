// File: files/quality/checks.h
//
// The quality checks the analysis runs, family by family. A column check
// looks at one column's profile and evidence and adds the issues it finds;
// a file check looks across rows or columns. Every check tests its own
// condition ("the invalid count is not 0", ...) and adds nothing when it does
// not hold or when the profile lacks what it reads. The analysis (analyse.h)
// calls them in its fixed order.
//
// Pure functions over records owned by the caller; callable from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/core/omap.h"
#include "files/core/parsed.h"
#include "files/quality/internals.h"
#include "files/quality/issue.h"

namespace ks::files::quality {

// What every column check reads.
struct ColumnCheck {
  const core::ColumnGuess& guess;  // the column; its name as read is guess.original_name
  const Json& profile;             // its column profile (an empty object when missing)
  const std::string& type;         // the profile's type text: "BIGINT", "DATE", ...
  const Json& file_profile;
  const std::vector<core::ColumnGuess>& columns;  // every column of the file
  const Internals& internals;
  const std::vector<std::string>& measures;
  const core::OMap& missing_tokens;
  int64_t total_rows;
};

// What every file check reads.
struct FileCheck {
  const Json& profile;
  const std::vector<core::ColumnGuess>& columns;
  const Internals& internals;
  const std::vector<std::string>& measures;
  int64_t total_rows;
};

// Column types: type_decided, invalid_values, excel_serial_dates, time_dropped.
void TypeDecidedIssue(const ColumnCheck& check, Issues& out);
void InvalidValuesIssue(const ColumnCheck& check, Issues& out);
void ExcelSerialIssue(const ColumnCheck& check, Issues& out);
void TimeDroppedIssue(const ColumnCheck& check, Issues& out);

// Decimal commas: decimal_comma, decimal_mixed, decimal_ambiguous (no masks).
Issues DecimalIssues(int64_t total_rows, const core::ColumnDecimals& decimals);
// A number text without currency marks and white space ("€ 1.234,50" gives
// "1.234,50").
std::string NumberText(std::string_view text);

// Codes: leading_zeros, code_as_text.
void LeadingZerosIssue(const ColumnCheck& check, Issues& out);
// True when the column's leading zeros say it holds codes, which are kept as text.
bool ZerosMarkACode(const ColumnCheck& check);
void CodeAsTextIssue(const ColumnCheck& check, Issues& out);

// Personal data: personal_data or business_identifier.
void PersonalIssue(const ColumnCheck& check, Issues& out);

// Text cells: hidden_chars, whitespace, missing_words, empty_column.
void HiddenCharsIssue(const ColumnCheck& check, Issues& out);
void WhitespaceIssue(const ColumnCheck& check, Issues& out);
void MissingWordsIssue(const ColumnCheck& check, Issues& out);
void EmptyColumnIssue(const ColumnCheck& check, Issues& out);

// Spellings: variants, fuzzy_variants.
void VariantsIssue(const ColumnCheck& check, Issues& out);
void FuzzyVariantsIssue(const ColumnCheck& check, Issues& out);

// How a region writes dates, as the date checks word it: its usual order
// ("dmy" or "mdy"), the style's short name for option labels ("UK style") and
// a phrase for sentences ("the UK way").
struct RegionDates {
  std::string order;
  std::string name;
  std::string way;
};
// The active region pack's.
RegionDates ActiveRegionDates();

// Dates: date_order, date_month_first, future_dates, old_dates; only for a
// DATE column. `region` words the options and settles an all-ambiguous column
// that nothing else in the file settles.
void DateIssues(const ColumnCheck& check, Issues& out,
                const RegionDates& region = ActiveRegionDates());

// Which way round day and month go in an ambiguous date column, judged from
// the file's other date columns, then from the region: the action
// ("day_first" or "month_first") and the reason sentence.
std::pair<std::string, std::string> OrderFromOtherColumns(
    std::string_view name, const std::vector<std::string_view>& cells, const Mask& either_mask,
    const Internals& internals, const std::vector<core::ColumnGuess>& columns,
    const RegionDates& region = ActiveRegionDates());
// The labels of the day-first and the month-first option; the region's usual
// order carries its style name.
std::pair<std::string, std::string> OrderLabels(const RegionDates& region = ActiveRegionDates());

// Rows: duplicates, key_not_unique, total_rows, ragged_rows.
void DuplicatesIssue(const FileCheck& check, Issues& out);
void KeyNotUniqueIssue(const FileCheck& check, Issues& out);
// `findings`: the total-row records (row_index, value, others_sum, ...).
void TotalRowsIssue(const FileCheck& check, const Json& findings, Issues& out);
void RaggedRowsIssue(const FileCheck& check, const std::vector<int64_t>& ragged_indexes,
                     Issues& out);

// Across columns: cross_column, then date_sequence.
Issues CrossColumnChecks(const FileCheck& check);

// The month coverage of the main date column, or null when there is none.
// `layout`: the periods-as-columns layout, or null. Dates after `today` (the
// local date when unset) do not count.
Json TimelinessOf(const Json& profile, const std::vector<core::ColumnGuess>& columns,
                  const Internals& internals, const Json& layout,
                  std::optional<core::Date> today = std::nullopt);

// Periods: period_gaps (from the timeliness record), periods_in_columns.
void PeriodGapsIssue(const FileCheck& check, const Json& timeliness, Issues& out);
void PeriodsInColumnsIssue(const FileCheck& check, const Json& layout, Issues& out);

// The summary of a read file, and its comparison with the last upload's.
Json Summarise(const core::Parsed& parsed);
struct Comparison {
  Json record;    // the comparison record
  Issues issues;  // schema_change issues, without masks
};
Comparison Compare(const Json& baseline, const Json& summary);
// A list as texts: text members as they are, null as "", others in their
// display text; nullopt for anything but a list.
std::optional<std::vector<std::string>> StrList(const Json& value);

// Data rules: rule_violation and rule_error, in rule order.
Issues RuleIssues(const Json& rules, const std::vector<core::ColumnGuess>& columns,
                  const Internals& internals, int64_t total_rows,
                  const std::vector<std::string>& measures);

}  // namespace ks::files::quality
