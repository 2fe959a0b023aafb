// File: imports/plan.h
//
// The load plan of one item: what adding it would load at this moment, worked out from its
// analysis and its decisions without storing or loading anything: the cleaned rows and the
// column definitions, the total rows left out, the rows set aside with their reasons, every
// value changed, the personal-data columns, what each mixed-currency decision did, the counts
// shown to the person, and the issues that still wait for a decision.
//
// `MakePlan` reads the analysis and the decisions and never changes them; a finished Plan is
// shared read-only by the item view and the add step.
//
// Example:
//   std::shared_ptr<const Plan> plan = MakePlan(*analysis, item.decisions);
//   if (!plan->undecided.empty()) ...  // the item cannot be added yet
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "files/core/parsed.h"
#include "imports/analysis.h"
#include "imports/session.h"

namespace ks::imports {

// A decision whose parameter cannot be used; its text is `reason` alone.
class DecisionError : public InvalidArgument {
 public:
  DecisionError(std::string field, std::string reason)
      : InvalidArgument(reason), field_(std::move(field)), reason_(std::move(reason)) {}
  const std::string& field() const { return field_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string field_;
  std::string reason_;
};

// One value the decisions change.
struct ValueChange {
  int64_t data_row = 0;  // row index plus one
  std::string column;    // the column's name in the file
  std::string old_value;
  std::string new_value;
  std::string fix;  // what changed it, in words
};

// One row for the side table of set-aside rows.
struct QuarantineRow {
  int64_t data_row = 0;
  std::string reason;  // the reasons joined by "; "
  Json values = Json::object();
};

struct Plan {
  files::core::Rows rows;                                  // the rows to load
  std::vector<files::core::ColumnDef> cols;                // the columns to load, in order
  std::optional<files::core::Rows> excluded;               // the total rows left out, or none
  std::vector<int64_t> exclude_idx;                        // their row indexes, ascending
  std::map<int64_t, std::vector<std::string>> quarantine;  // row index to reasons
  // The rows set aside, after the fixes and in row order: row k is the row of index
  // aside_idx[k]; num holds the rows' numbers in the file.
  files::core::Rows aside;
  std::vector<int64_t> aside_idx;
  std::vector<ValueChange> changed;  // every value changed, fixes first
  Json overrides = Json::object();   // the fix step's per-column decisions
  int64_t changes = 0;
  bool reshaped = false;
  int64_t read = 0;
  int64_t totals = 0;
  int64_t set_aside = 0;
  int64_t ready = 0;
  std::map<std::string, std::string> personal;    // loaded column name to personal kind
  std::map<std::string, std::string> currencies;  // column in the file to its currency action
  std::vector<std::string> undecided;             // issue ids still waiting, in issue order

  // The side-table rows of everything set aside, in row order.
  std::vector<QuarantineRow> QuarantineRows() const;
  // The table holding the set-aside row of `index` after the fixes, its place there in `at`;
  // null for an index outside the data.
  const files::core::Rows* AsideRow(int64_t index, size_t& at) const;
};

// The plan for `decisions` over `analysis`. Throws DecisionError for an unusable rate.
std::shared_ptr<const Plan> MakePlan(const Analysis& analysis, const Decisions& decisions);

// An exchange rate typed by a person: above zero and at most 10,000,000; commas are thousands
// separators. Throws DecisionError("rate", ...) otherwise.
double ParseRate(std::string_view text);

// Whether a column override's value counts as true.
bool OverrideTruthy(const Json& value);

// The loaded name and the rows name of the currency column added for `column`.
struct CurrencyColumnNames {
  std::string loaded;
  std::string in_rows;
};
CurrencyColumnNames CurrencyColumn(const std::vector<files::core::ColumnDef>& cols,
                                   std::string_view column);

// The decision that acts on `issue`: a stored one with an action; else none for an issue of
// group "needs" with options; else the recommended action (an empty one for an issue without
// options), by "auto".
std::optional<Decision> EffectiveDecision(const Issue& issue, const Decisions& decisions);

}  // namespace ks::imports
