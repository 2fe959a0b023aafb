// File: answer/shaped.h
//
// A shaped answer: what the shaping of result rows makes for the card (status, headline,
// supporting text, chips, chart, table, follow-up questions, one unit per figure, notes), and
// the pivoted row the shaping works from. Plain values owned by the one answer being built.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "answer/chart.h"
#include "answer/units.h"

namespace ks::answer {

struct SummaryChip {
  std::string label;
  std::string value;
  std::string tone;
};

struct TableColumn {
  std::string name;
  std::string label;
  std::string role;
  std::optional<Unit> unit;
  bool bars = false;  // draw the column's values as bars
};

struct AnswerTable {
  std::vector<TableColumn> columns;
  std::vector<std::vector<nlohmann::json>> rows;
  std::vector<nlohmann::json> totals;  // one cell per column; empty when none
  std::vector<nlohmann::json> others;
};

struct Shaped {
  std::string status;  // "ok" or "no_data"
  std::string headline;
  std::string supporting;
  std::vector<SummaryChip> summary_chips;
  std::optional<Chart> chart;
  AnswerTable table;
  std::vector<std::string> ask_next;
  std::vector<Unit> units;  // one per figure, in order
  std::vector<std::string> notes;
};

// One result row after pivoting.
struct PivotRow {
  std::vector<nlohmann::json> keys;
  std::vector<std::string> labels;          // the keys as display texts
  std::vector<std::optional<double>> cur;   // one per figure, absent where missing
  std::vector<std::optional<double>> prev;  // the compared period's values
  std::optional<double> whole;              // the whole of a share
};

}  // namespace ks::answer
