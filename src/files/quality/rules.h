// File: files/quality/rules.h
//
// Data rules: a user's statement about one column of a file (not blank,
// within a range, one of a list, unique, matching a pattern, present in a
// master list). Violations checks one rule against the rows and marks the
// rows that break it; the analysis turns each broken rule into an issue
// (RuleIssues, checks.h). A rule is a JSON record: "column_name", "kind",
// "params" ("min", "max", "dates", "values", "regex"), and for "in_master"
// the master list under "_master" (MasterRecord) or the reason it could not
// be read under "_master_error".
//
// Pure functions; callable from any thread.
//
// Example:
//   Json rule = {{"column_name", "Region"}, {"kind", "allowed_values"},
//                {"params", {{"values", {"North", "South"}}}}};
//   RuleCheck check = Violations(rule, rows, nullptr);
//   if (check.error) ...; else for (bool broken : check.marks) ...
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "files/core/parsed.h"
#include "files/core/rows.h"
#include "files/quality/issue.h"

namespace ks::files::quality {

// The known values of an "in_master" rule and the name they are shown under.
struct Master {
  std::string filename;
  std::set<std::string, std::less<>> known;  // compared exactly
};

// A master list as a rule carries it: {"filename", "known": [texts]}.
Json MasterRecord(const Master& master);
// The master list of such a record; nullopt for anything else.
std::optional<Master> MasterOf(const Json& record);

struct RuleCheck {
  Mask marks;                        // one per data row: the row breaks the rule
  Json extra = Json::object();       // "in_master" only: the unknown values, or a note
  std::optional<std::string> error;  // the rule could not be checked, and why
};

// Checks `rule` against the rule column's cells, trimmed of white space.
// `filled` marks the rows holding a value; null: a row holds one when its
// trimmed cell is not empty.
RuleCheck Violations(const Json& rule, const core::Rows& rows, const Mask* filled);

// A strict year-month-day date ("2024-02-29"), or the reason it is not one.
struct IsoDate {
  std::optional<core::Date> date;
  std::string error;
};
IsoDate FromIsoFormat(std::string_view text);

// A number of a rule setting: numbers and flags as they are, texts by their
// strict float reading; nullopt for anything else.
std::optional<double> FloatOf(const Json& value);

}  // namespace ks::files::quality
