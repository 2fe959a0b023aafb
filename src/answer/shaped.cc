/*
 * Turns a shaped answer into the JSON of its card. Converting a Shaped sets off the rest: the
 * library picks the to_json overload by type, so the table, chips and suggestions are converted
 * from within it. The ordered JSON type writes keys in the order they are assigned, so moving an
 * assignment changes the output.
 */
#include "answer/shaped.h"

#include <utility>

namespace ks::answer {
namespace {

using OJson = nlohmann::ordered_json;

OJson UnitJson(const Unit& unit) {
  OJson out = OJson::object();
  out["kind"] = unit.kind;
  if (!unit.currency.empty()) out["currency"] = unit.currency;
  out["style"] = unit.style;
  out["decimals"] = unit.decimals;
  return out;
}

// Copies each cell from the plain JSON type into the ordered one, as the two are distinct types.
OJson Cells(const std::vector<nlohmann::json>& cells) {
  OJson out = OJson::array();
  for (const nlohmann::json& cell : cells) out.push_back(OJson(cell));
  return out;
}

// Starts from an array so that an empty list is written as [] and not null.
template <typename T>
OJson List(const std::vector<T>& items) {
  OJson out = OJson::array();
  for (const T& item : items) out.push_back(item);
  return out;
}

}  // namespace

void to_json(OJson& out, const SummaryChip& chip) {
  out = OJson{{"label", chip.label}};
  if (!chip.value.empty()) out["value"] = chip.value;
  if (!chip.tone.empty()) out["tone"] = chip.tone;
}

void to_json(OJson& out, const TableColumn& column) {
  out = OJson{{"name", column.name}, {"label", column.label}, {"role", column.role}};
  if (column.unit) out["unit"] = UnitJson(*column.unit);
  if (column.bars) out["bars"] = true;
}

void to_json(OJson& out, const AnswerTable& table) {
  out = OJson::object();
  out["columns"] = List(table.columns);
  OJson rows = OJson::array();
  for (const std::vector<nlohmann::json>& row : table.rows) rows.push_back(Cells(row));
  out["rows"] = std::move(rows);
  if (!table.totals.empty()) out["totals"] = Cells(table.totals);
  if (table.others) out["others"] = true;
}

void to_json(OJson& out, const Suggestion& suggestion) {
  out = OJson{{"label", suggestion.label}, {"kind", suggestion.kind}};
  const std::string stored = suggestion.choices.Json();
  // The choices come as JSON text and are parsed to nest as a value, not as a quoted string. Empty
  // text would make parse throw, so it becomes null.
  out["choices"] = stored.empty() ? OJson(nullptr) : OJson::parse(stored);
}

void to_json(OJson& out, const Shaped& shaped) {
  out = OJson::object();
  out["status"] = shaped.status;
  out["headline"] = shaped.headline;
  out["supporting"] = shaped.supporting;
  out["summary_chips"] = List(shaped.summary_chips);
  out["chart"] = shaped.chart ? OJson(*shaped.chart) : OJson(nullptr);
  out["table"] = shaped.table;
  out["how"] = shaped.how;
  out["ask_next"] = List(shaped.ask_next);
  OJson units = OJson::array();
  for (const Unit& unit : shaped.units) units.push_back(UnitJson(unit));
  out["units"] = std::move(units);
  // Tests for presence, not for zero: a headline figure of 0 is still written.
  if (shaped.value) out["value"] = *shaped.value;
  if (!shaped.notes.empty()) out["notes"] = shaped.notes;
}

}  // namespace ks::answer
