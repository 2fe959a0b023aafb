// The figures a tile keeps of an answer card.
#include "answer/engine/card.h"
#include "boards/service.h"
#include "packs/packs.h"

namespace ks::boards {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMaxRows = 50;

// A copy of the table with at most 50 rows; a last "Others" row stays last.
Json CutTable(answer::AnswerTable table, bool& cut) {
  // With 120 rows and an "Others" row, rows 1 to 49 and row 120 remain; without one, rows 1 to 50.
  // The table is taken by value, so the card keeps all its rows, and `cut` is only ever raised
  // here.
  if (table.rows.size() > kMaxRows) {
    cut = true;
    if (table.others) {
      auto last = std::move(table.rows.back());
      table.rows.resize(kMaxRows - 1);
      table.rows.push_back(std::move(last));
    } else {
      table.rows.resize(kMaxRows);
    }
  }
  return Json(table);
}

void FillValue(const answer::Chart& chart, const std::optional<answer::Unit>& unit,
               TileValue& value) {
  for (const answer::Tile& figure : chart.tiles) {
    if (figure.value) {
      value.value = figure.value;
      value.value_text = figure.text;
      return;
    }
  }
  // Used only when no tile of the chart has a value. Just the first value of the first series
  // counts: for a series of null and 7 no figure is set.
  if (chart.series.empty() || chart.series.front().values.empty()) return;
  const std::optional<double>& first = chart.series.front().values.front();
  if (!first) return;
  value.value = first;
  if (unit) value.value_text = unit->Short(*first, packs::ActiveFacts());
}

}  // namespace

TileValue ValueOf(const answer::Card& card) {
  TileValue value{.status = card.status,
                  .headline = card.headline,
                  .supporting = card.supporting,
                  .row_count = card.row_count};
  if (!card.summary_chips.empty()) value.summary_chips = Json(card.summary_chips);
  std::optional<answer::Unit> unit;
  if (!card.units.empty()) {
    unit = card.units.front();
    // The round trip through text turns the sorted-key JSON type into the ordered one that
    // TileValue holds, so the unit's keys come out in alphabetical order.
    value.unit = Json::parse(nlohmann::json(*unit).dump());
  }
  if (card.table) value.table = CutTable(*card.table, value.cut);
  if (card.choices && card.choices->period) value.period = card.choices->period->label;
  if (card.chart) {
    value.chart = Json(*card.chart);
    // Needs the unit read above; without one the figure from a series has no text.
    FillValue(*card.chart, unit, value);
  }
  return value;
}

}  // namespace ks::boards
