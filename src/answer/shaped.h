// File: answer/shaped.h
//
// A shaped answer: what the shaping of result rows makes for the card (status, headline,
// supporting text, chips, chart, table, how it was worked out, follow-up questions, one unit
// per figure, the headline figure, notes), and the pivoted row the shaping works from. Plain
// values owned by the one answer being built; the JSON forms below are what the card sends
// and what is stored with each answer, so their keys and omissions are fixed.
//
// Example:
//   Shaped shaped = ShapeWithRest(choices, query, rows, rest_rows, vocab, calendar);
//   nlohmann::ordered_json card = shaped;   // "status", "headline", ... ("value" left out)
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "answer/chart.h"
#include "answer/choices.h"
#include "answer/units.h"

namespace ks::answer {

struct SummaryChip {
  std::string label;
  std::string value;  // left out of the JSON when empty
  std::string tone;   // "neutral", "up", "down"; left out when empty
};

struct TableColumn {
  std::string name;  // the query's alias
  std::string label;
  std::string role;          // "key", "measure", "column", "previous", "change", ...
  std::optional<Unit> unit;  // none for key and text columns
  bool bars = false;         // draw the column's values as bars
};

struct AnswerTable {
  std::vector<TableColumn> columns;
  // Texts for key columns, numbers or null for figures.
  std::vector<std::vector<nlohmann::json>> rows;
  std::vector<nlohmann::json> totals;  // one cell per column, the first "Total"; empty: none
  bool others = false;                 // the last row is the Others row of a top N
};

// A follow-up question: a complete set of choices the user can tap.
struct Suggestion {
  std::string label;
  std::string kind;  // "drill_down", "last_year", "top_n" or "why_changed"
  Choices choices;
};

struct Shaped {
  std::string status = "ok";  // "ok" or "no_data"
  std::string headline;
  std::string supporting;
  std::vector<SummaryChip> summary_chips;
  std::optional<Chart> chart;
  AnswerTable table;
  std::string how;  // how the answer was worked out
  std::vector<Suggestion> ask_next;
  std::vector<Unit> units;      // one per measure of the choices, in order
  std::optional<double> value;  // the headline figure as a bare number
  std::vector<std::string> notes;
};

// One result row after pivoting: one per group of key cells.
struct PivotRow {
  std::vector<nlohmann::json> keys;
  std::vector<std::string> labels;           // the keys as display texts
  std::vector<std::optional<double>> cur;    // one per figure, absent where missing
  std::vector<std::optional<double>> prev;   // the compared period's figures
  std::vector<std::optional<double>> whole;  // the whole of a share
};

// JSON forms. A chip leaves out an empty value and tone; a column its unit when absent and
// "bars" when false; a table "totals" when empty and "others" when false.
void to_json(nlohmann::ordered_json& out, const SummaryChip& chip);
void to_json(nlohmann::ordered_json& out, const TableColumn& column);
void to_json(nlohmann::ordered_json& out, const AnswerTable& table);
// {"label", "kind", "choices"}; the choices in their stored JSON form.
void to_json(nlohmann::ordered_json& out, const Suggestion& suggestion);
// "status", "headline", "supporting", "summary_chips", "chart" (null when absent), "table",
// "how", "ask_next", "units", "value" (left out when absent), "notes" (left out when empty).
void to_json(nlohmann::ordered_json& out, const Shaped& shaped);

}  // namespace ks::answer
