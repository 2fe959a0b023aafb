// File: brief/figures.h
//
// The figures of a source brief: the main measure's total in the brief period and the one
// before, the same per group of the best grouping column, and the monthly trend. The brief's
// cards and the insights are both worked out from them, with no further query. Plain values.
#pragma once

#include <absl/time/civil_time.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "answer/choices.h"
#include "answer/region_facts.h"
#include "answer/units.h"

namespace ks::brief {

// The measure for one value of the grouping column.
struct GroupFigure {
  nlohmann::json key;  // the value as the database returned it (a date or time as text)
  std::string label;
  std::optional<double> cur;
  std::optional<double> prev;
};

// The measure in one month of the trend.
struct TrendPoint {
  std::string label;
  std::optional<double> value;
};

struct BriefFigures {
  answer::Unit unit;
  std::string measure_name;             // "Total" when the measure's name is blank
  bool additive = false;                // may be added up across groups
  std::optional<answer::Choices> base;  // source, table, the measure, the date column
  std::string grouping;                 // empty when the table has no grouping column
  std::string grouping_name;            // in words, first letter upper-cased
  std::string next_grouping;            // the second-best grouping column; may be empty
  std::optional<answer::Period> period;
  std::optional<answer::Period> compare;
  std::optional<double> total;
  std::optional<double> prev;
  std::vector<GroupFigure> groups;  // in the order the query returned them
  std::vector<TrendPoint> trend;    // monthly, in time order
  std::optional<answer::Period> trend_period;
  bool no_compare = false;              // the data does not cover the comparison period
  std::optional<absl::CivilDay> since;  // the earliest data day, set with no_compare
  answer::RegionFacts region;           // writes the figures' short forms
};

}  // namespace ks::brief
