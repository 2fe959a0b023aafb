// File: live/answerkit/kit.h
//
// Small operations that turn a raw query result into an answer: the chart for the result of a
// free SQL query, the values closest to one a person typed, whether a result is effectively
// empty, whether a database type holds text, and the probe query of the plan cost check.
//
// Example:
//   std::optional<Chart> chart = ChooseChart(columns, rows);
//   std::vector<std::string> nearby = Closest("nort", regions, 5);
//
// Pure functions; safe from any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::live::answerkit {

// A result column as the chart choice sees it.
struct Column {
  std::string name;
  std::string type;
  bool masked = false;
};

struct Chart {
  std::string type;  // "bar", "line" or "pie"
  int label = 0;     // index of the label column
  std::vector<int> values;
  std::vector<std::string> titles;
};

nlohmann::ordered_json ToJson(const Chart& chart);

// A chart for 2 to 60 rows of 2 to 6 columns with a label column and at least one numeric
// value column, or none; a masked column means none.
std::optional<Chart> ChooseChart(const std::vector<Column>& columns,
                                 const std::vector<std::vector<nlohmann::json>>& rows);

// Up to n candidates: the (at most six) that resemble `typed` most, best first, then the
// others in list order.
std::vector<std::string> Closest(std::string_view typed, const std::vector<std::string>& candidates,
                                 int n);

// No rows, or one row of nothing but nulls, zeros and "", "0", "0.00".
bool EffectivelyEmpty(const std::vector<std::vector<nlohmann::json>>& rows);

// Whether a database type name holds text ("char", "text", "string", "varchar2", "nvarchar").
bool IsText(std::string_view db_type);

// The statement whose plan tells whether the cost check works on a connection.
std::string CostCheckProbe(std::string_view engine);

}  // namespace ks::live::answerkit
