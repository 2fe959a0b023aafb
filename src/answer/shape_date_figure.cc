// The earliest or latest day of a date column, asked alone ("when was the last order"): the
// figure is a day, which the keyed figures of the other shapers cannot hold, so it is shaped
// here as "Latest order date was 6 May 2021."
#include <optional>
#include <string>
#include <vector>

#include "answer/calendar.h"
#include "answer/shape_steps.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// The day a cell holds ("2021-05-06", or with a time after it); nullopt for anything else.
std::optional<absl::CivilDay> DayOf(const nlohmann::json& cell) {
  constexpr size_t kDayChars = 10;  // "YYYY-MM-DD"
  if (!cell.is_string()) return std::nullopt;
  const std::string& text = cell.get_ref<const std::string&>();
  if (text.size() > kDayChars && text[kDayChars] != 'T' && text[kDayChars] != ' ') {
    return std::nullopt;
  }
  return ParseDay(std::string_view(text).substr(0, kDayChars));
}

}  // namespace

bool ShapeDayFigure(Shaped& shaped, const ShapeInput& in, const std::vector<plugin::Row>& rows) {
  const Choices& choices = in.choices;
  if (!in.query.keys.empty() || choices.measures.size() != 1 || rows.size() != 1 ||
      rows.front().size() != 1 || in.query.shape != "plain") {
    return false;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* column = in.table.Column(measure.column);
  if ((measure.agg != "min" && measure.agg != "max") || column == nullptr ||
      column->kind != "date") {
    return false;
  }
  const std::optional<absl::CivilDay> day = DayOf(rows.front().front());
  if (!day) return false;
  const std::string label = DayLabel(*day, in.calendar.region);
  const std::string name = measure.name.empty() ? column->chat : measure.name;
  shaped.headline = StrCat(name, " was ", label, ".");
  shaped.table.columns = {
      TableColumn{.name = in.query.measures.empty() ? column->name : in.query.measures.front(),
                  .label = name,
                  .role = "column"}};
  shaped.table.rows = {{label}};
  Chart chart;
  chart.type = "table";
  chart.title = name;
  chart.highlight = -1;
  shaped.chart = std::move(chart);
  return true;
}

}  // namespace ks::answer
