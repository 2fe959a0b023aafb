// File: docs/pdf/value_parts.h
//
// A tile's figures read for drawing: the chart, table and unit of a boards::TileValue (kept
// there as JSON) turned into the answer's records, with the active region's facts that every
// figure is written with. Parts that are missing or do not read are left empty; reading never
// fails, so a damaged value draws as an empty one.
//
// Example:
//   ValueParts parts = PartsOf(tile_view.value);
//   if (parts.chart) ...
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "answer/chart.h"
#include "answer/shaped.h"
#include "answer/units.h"
#include "boards/views.h"
#include "packs/packs.h"

namespace ks::docs::pdf {

struct ValueParts {
  std::string status;  // empty when never worked out
  std::string headline;
  std::optional<double> value;
  std::string value_text;
  std::optional<answer::Unit> unit;
  std::optional<answer::Chart> chart;
  std::optional<answer::AnswerTable> table;
  bool cut = false;
  std::string period;
  packs::RegionFacts region;  // the region figures are written for
};

// Reads `value` with the facts of the active region.
ValueParts PartsOf(const boards::TileValue& value);

answer::Unit UnitFromJson(const nlohmann::ordered_json& json);
// Nullopt when `json` is not an object.
std::optional<answer::Chart> ChartFromJson(const nlohmann::ordered_json& json);
std::optional<answer::AnswerTable> TableFromJson(const nlohmann::ordered_json& json);

// The unit figures are written in: the chart's when it has a kind, else the value's, else a
// plain number grouped the Indian way with no decimals.
answer::Unit FigureUnit(const ValueParts& parts);

}  // namespace ks::docs::pdf
