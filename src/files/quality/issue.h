// File: files/quality/issue.h
//
// The one shape every quality finding takes. A check builds its issue with
// NewIssue: an id (keyed by decisions), a kind, the dimension and severity it
// is shown under, its wording, counts, examples, options and the recommended
// option, and the mask of the data rows it concerns. The record is what users
// and stored reports see; the mask stays beside it (IssueRec) so the fixes
// can act on the rows without reading the file again.
//
// Also here: the small shared forms the checks phrase and weigh findings
// with (CountWords, FmtAmount), the measure columns of a file (Measures) and
// how much of a measure a set of rows carries (Impact), and the loose readers
// of profile values (Num, Truthy).
//
// Pure functions and tables built once; callable from any thread.
//
// Example:
//   IssueContent content;
//   content.title = CountWords(3, "value", "are") + " not numbers";
//   content.column = "Amount";
//   content.rows = 3;
//   content.total_rows = 120;
//   IssueRec rec = NewIssue("Amount.invalid", "invalid_values", "validity", "high",
//                           std::move(content));
#pragma once

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/parsed.h"
#include "files/quality/internals.h"

namespace ks::files::quality {

using Json = nlohmann::ordered_json;

// An issue record and the data rows it concerns (empty: it marks none).
struct IssueRec {
  Json j;
  Mask mask;
};
using Issues = std::vector<IssueRec>;

// What a check says of one finding, in the order of the record's keys.
struct IssueContent {
  std::string title;
  std::string detail;
  std::optional<std::string> column;  // nullopt: an issue of the whole file
  int64_t rows = 0;                   // data rows concerned
  int64_t total_rows = 0;             // the file's data rows, for rows_pct
  Json impact = nullptr;              // an impact record, or null
  Json examples = Json::array();
  Json options = Json::array();  // option records, in the order screens show them
  std::optional<std::string> recommended;
  std::optional<std::string> control;  // the load setting the decision drives
  Mask mask;
};

// The issue record with its twelve keys, and the mask. Never fails.
IssueRec NewIssue(std::string_view id, std::string_view kind, std::string_view dimension,
                  std::string_view severity, IssueContent content);

// {"action", "label", "effect"}.
Json OptionRec(std::string_view action, std::string_view label, std::string_view effect);

// The score dimension a kind counts under; empty for a kind that never counts.
std::string_view ScoreDimension(std::string_view kind);

// The dimension of a data rule's kind ("not_blank" is "completeness"); empty
// for an unknown kind.
std::string_view RuleDimension(std::string_view rule_kind);

// "1 value is", "3 values are", "1,204 rows start".
std::string CountWords(int64_t count, std::string_view noun, std::string_view verb);

// An amount with no decimals from 100 up, else two: "1,234,568", "99.50".
std::string FmtAmount(double amount);

// Up to three numeric, non-code, non-period columns, amount-named first, then
// by the largest absolute sum, then by name.
std::vector<std::string> Measures(const Json& profile,
                                  const std::vector<core::ColumnGuess>& guesses);

// How much of a measure the marked rows carry ({"measure", "value", "pct"}),
// or null when they carry none or there is no measure.
Json Impact(const Mask* mask, const Internals& internals, const std::vector<std::string>& measures);

// Loose readers of profile and record values: a number (0 for texts and
// anything that is not a number) and a flag.
double Num(const Json& value);
bool Truthy(const Json& value);

// Name patterns the checks share (whole-name search, case as each says).
bool AmountNamed(std::string_view name);
bool PeriodNamed(std::string_view name);
bool PostalCodeNamed(std::string_view name);
// A name of what is identified followed by an identifier word, however it is written ("Store
// Number", "store no.", "store_id", "StoreID", "Item Code"), naming no count ("Number of
// stores", "Total no") and no period ("month_no", "Week Number"). A bare "id" is not one.
bool IdentifierNamed(std::string_view name);
// A name that says the column holds codes or identifiers, never amounts: an IdentifierNamed or
// PostalCodeNamed name, or one with a word of its own for a code or a contact number ("Phone",
// "ID", "ISO code"), naming no count and no period.
bool CodeNamed(std::string_view name);
bool TrailingZeros(std::string_view text);  // "110001.0"

// A column's profile within the file profile (an empty object when missing or
// not a record) and its type text. ColumnProfile searches the columns in turn:
// a loop over the columns looks them up through ColumnProfiles instead.
const Json& ColumnProfile(const Json& profile, std::string_view name);
std::string TypeText(const Json& column_profile);

// The column profiles of a file profile by name, for a lookup per column
// without a search through every column each time. Views into `profile`,
// which must outlive the index and stay unchanged.
class ColumnProfiles {
 public:
  explicit ColumnProfiles(const Json& profile);
  // As ColumnProfile(profile, name).
  const Json& Of(std::string_view name) const;

 private:
  absl::flat_hash_map<std::string_view, const Json*> by_name_;
};

}  // namespace ks::files::quality
