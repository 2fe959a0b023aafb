// File: imports/item_view.h
//
// What the wizard's "Check data" step shows for one item: a preview of the rows as read, every
// issue with the decision that stands on it and who settled it, a map of the columns with their
// state, the row count after the decisions, the list of changes, the final checks in plain
// sentences and whether the item is ready to add. `BuildView` computes it afresh from the
// item's analysis, its plan and the item; nothing of it is stored.
//
// Pure functions; they never change the analysis or the plan.
#pragma once

#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imports/analysis.h"
#include "imports/plan.h"
#include "imports/session.h"

namespace ks::imports {

struct PreviewColumn {
  std::string name, original, type, kind, note;
};

struct Preview {
  int64_t rows = 0;
  std::vector<PreviewColumn> columns;
  std::vector<nlohmann::json> first_rows;
  std::string sheet, format, encoding, delimiter;
  std::vector<std::string> warnings;
};

struct GroupCounts {
  int64_t auto_count = 0, needs = 0, needs_open = 0, optional = 0;
};

struct IssueState {
  const Issue* issue = nullptr;  // points into the analysis, which the view keeps alive
  std::optional<Decision> decision;
  std::string tag;  // "you", "auto", "skip", "noted" or "needs"
  std::string hint;
};

struct ColumnMark {
  std::string column, name, kind, state;
  int64_t issues = 0;
};

struct RowCount {
  int64_t read = 0, totals = 0, set_aside = 0, ready = 0, reshaped = 0, changes = 0;
  std::string total_match;
};

struct Change {
  std::string issue_id, tag, text, where;
  int64_t rows = 0;
  bool can_undo = false, undone = false;
};

struct Check {
  bool ok = false;
  std::string text;
};

struct ItemView {
  std::string session;
  Item item;
  std::optional<FileEntry> file;
  Preview preview;
  int64_t found = 0;
  GroupCounts counts;
  std::vector<IssueState> issues;
  std::vector<ColumnMark> column_map;
  RowCount row_count;
  std::vector<Change> changes;
  std::vector<Check> checks;
  bool ready = false;
  std::string target_name;
  std::shared_ptr<const Analysis> analysis;  // keeps `issues` valid; not sent
};

Json ToJson(const ItemView& view);
Json ToJson(const Check& check);

// The decision that stands on `issue` (taken or implied), or none while it waits.
std::optional<Decision> StandingDecision(const Issue& issue, const Decisions& decisions);
// Who settled it: "needs", "noted", "skip", "you" or "auto".
std::string TagOf(const Issue& issue, const std::optional<Decision>& standing);

// The view without its session, file and target name; `now` decides which dates lie in the
// future.
ItemView BuildView(std::shared_ptr<const Analysis> analysis, const Plan& plan, const Item& item,
                   absl::Time now = absl::Now());

// A money amount: rounded half up, Indian digit groups ("1,23,456"), two decimals below 100
// when not whole, "-" in front when negative.
std::string Amount(double value);

}  // namespace ks::imports
