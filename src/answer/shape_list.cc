// Lists: a plain table of the chosen columns, and the cell forms shared with answers from SQL.
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/time/time.h>

#include <cmath>

#include "answer/figure_names.h"
#include "answer/filter_values.h"
#include "answer/how.h"
#include "answer/shape.h"
#include "answer/shape_steps.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// The bounds of doubles that convert to int64 exactly: [-2^63, 2^63).
constexpr double kInt64Low = -9223372036854775808.0;
// The high end is left out because the largest int64, 2^63 - 1, has no exact double: the nearest
// is 2^63 itself, and casting that to int64 is undefined.
constexpr double kInt64High = 9223372036854775808.0;

// The time a full stamp holds, or nullopt for any other text. A date alone, such as "2024-03-05",
// has 10 characters and is turned away here, so its cell keeps its text.
std::optional<absl::Time> ReadTime(const std::string& text) {
  // Most texts are not times: look at the shape "YYYY-MM-DDThh:mm:ss" before parsing.
  constexpr size_t kShortestStamp = 20;  // "2024-03-05T10:15:00Z"
  // The length is tested first, so that reading positions 4 and 10 stays inside the text. This
  // only sifts: whether the text is a real time is left to the parser.
  if (text.size() < kShortestStamp || text[4] != '-' || (text[10] != 'T' && text[10] != 't')) {
    return std::nullopt;
  }
  absl::Time time;
  std::string error;
  if (!absl::ParseTime(absl::RFC3339_full, text, &time, &error)) return std::nullopt;
  return time;
}

// The zone a time text was written in, so midnight is judged on its own clock.
absl::TimeZone ZoneOf(const std::string& text) {
  // CellValue asks this only of text that ReadTime has parsed, so the ending is a "Z" or six
  // characters like "+05:30". The length test keeps the subtraction below from wrapping round.
  if (text.ends_with("Z") || text.ends_with("z") || text.size() < 6) return absl::UTCTimeZone();
  const std::string_view offset = std::string_view(text).substr(text.size() - 6);
  if ((offset[0] != '+' && offset[0] != '-') || offset[3] != ':') return absl::UTCTimeZone();
  // For "-05:30" this reads 5 and 30, makes 19,800 seconds, and the sign then turns the whole
  // offset, minutes included, to -19,800.
  const int hours = (offset[1] - '0') * 10 + (offset[2] - '0');
  const int minutes = (offset[4] - '0') * 10 + (offset[5] - '0');
  const int seconds = (hours * 60 + minutes) * 60;
  return absl::FixedTimeZone(offset[0] == '-' ? -seconds : seconds);
}

// Midnight on the clock of `zone` is written as a date alone: "2024-03-05T00:00:00+02:00" gives
// "2024-03-05", though in UTC it is still 22:00 on the 4th.
std::string TimeText(absl::Time time, absl::TimeZone zone) {
  const absl::TimeZone::CivilInfo clock = zone.At(time);
  const bool midnight = clock.cs.hour() == 0 && clock.cs.minute() == 0 && clock.cs.second() == 0 &&
                        clock.subsecond == absl::ZeroDuration();
  if (midnight) return absl::FormatTime("%Y-%m-%d", time, zone);
  // The stamp is written in whole seconds, so a fraction is dropped: 10:15:00.5 reads as 10:15:00.
  const std::string stamp = absl::FormatTime("%Y-%m-%dT%H:%M:%S", time, zone);
  // No offset is written as "Z", even when the text came with "+00:00".
  return stamp + (clock.offset == 0 ? "Z" : absl::FormatTime("%Ez", time, zone));
}

// A whole double is written without a decimal point, 2003.0 as "2003". The range is tested before
// the cast, since casting a double outside int64 is undefined; such values and fractions go to
// GeneralNumber.
std::string NumberText(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && value >= kInt64Low &&
      value < kInt64High) {
    return StrCat(static_cast<int64_t>(value));
  }
  return GeneralNumber(value);
}

}  // namespace

// A typed time carries no written offset, so it is read on the UTC clock. Any other cell passes
// through unchanged.
Cell CellValue(const Cell& cell) {
  if (const auto* time = std::get_if<absl::Time>(&cell)) {
    return TimeText(*time, absl::UTCTimeZone());
  }
  return cell;
}

nlohmann::json CellValue(const nlohmann::json& cell) {
  if (!cell.is_string()) return cell;
  const std::string& text = cell.get_ref<const std::string&>();
  if (const std::optional<absl::Time> time = ReadTime(text)) return TimeText(*time, ZoneOf(text));
  return cell;
}

std::string CellText(const Cell& cell) {
  const Cell value = CellValue(cell);
  struct Writer {
    std::string operator()(std::monostate) const { return "(blank)"; }
    std::string operator()(int64_t n) const { return StrCat(n); }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(double number) const { return NumberText(number); }
    std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    std::string operator()(const JsonNumber& number) const { return number.text; }
    // CellValue has turned times into text by now, but std::visit must have a case for each type a
    // Cell can hold.
    std::string operator()(absl::Time time) const { return TimeText(time, absl::UTCTimeZone()); }
  };
  return std::visit(Writer{}, value);
}

std::string CellText(const nlohmann::json& cell) {
  const nlohmann::json value = CellValue(cell);
  if (value.is_null()) return "(blank)";
  // Floats are taken before the general number test, which would also match them and send 2003.0
  // past NumberText. Arrays and objects fall through to the dump at the end.
  if (value.is_number_float()) return NumberText(value.get<double>());
  if (value.is_number() || value.is_boolean() || value.is_string()) return ValueText(value);
  return value.dump();
}

// Cells, chosen columns and the query's column names are matched by position, so all three must
// keep one order. The status is set only when no row came back; otherwise it stays as the caller
// left it.
void ShapeList(Shaped& shaped, const ShapeInput& in, const std::vector<plugin::Row>& rows) {
  const Choices& choices = in.choices;
  const RegionFacts& region = in.calendar.region;
  AnswerTable table;
  for (size_t i = 0; i < choices.columns.size(); ++i) {
    const std::string& column = choices.columns[i];
    TableColumn out{.name = i < in.query.columns.size() ? in.query.columns[i] : column,
                    .label = UpperFirst(ChatOf(&in.table, column)),
                    .role = "column",
                    .unit = std::nullopt};
    if (const VColumn* known = in.table.Column(column);
        known != nullptr && known->kind == "number") {
      const VColumn::Shown shown = known->ColumnFormat();
      // UnitOf takes a measure, so a blank one is filled with the column's own format and
      // currency.
      Measure plain;
      plain.format = shown.format;
      plain.currency = shown.currency;
      out.unit = UnitOf(plain, region);
      // Only a plain number turns into a year; a column whose unit came out as another kind keeps
      // it.
      if (out.unit->kind == "number" && ShownAsYear(*known)) out.unit->kind = "year";
    }
    table.columns.push_back(std::move(out));
  }
  table.rows.reserve(rows.size());
  for (const plugin::Row& row : rows) {
    std::vector<nlohmann::json> cells;
    cells.reserve(row.size());
    // The table keeps JSON values, with only times rewritten as text. The one-row headline below
    // uses CellText instead, where null becomes "(blank)".
    for (const nlohmann::json& cell : row) cells.push_back(CellValue(cell));
    table.rows.push_back(std::move(cells));
  }

  Chart chart;
  chart.type = "table";
  chart.title = in.table.label;
  chart.highlight = -1;
  shaped.chart = std::move(chart);

  if (rows.empty()) {
    shaped.status = "no_data";
    shaped.headline = StrCat("Nothing in ", in.table.label, " matched.");
    shaped.supporting = "Try fewer filters or another period.";
  } else if (rows.size() == 1) {
    std::vector<std::string> parts;
    const plugin::Row& row = rows.front();
    for (size_t i = 0; i < row.size(); ++i) {
      // A row may hold more cells than there are columns; the test keeps the lookup in range and
      // leaves such a cell's label empty.
      const std::string label = i < table.columns.size() ? table.columns[i].label : "";
      parts.push_back(absl::StrFormat("%s: %s", label, CellText(row[i])));
    }
    shaped.headline = absl::StrJoin(parts, " \u00B7 ") + ".";
  } else {
    shaped.headline = absl::StrFormat("%d rows from %s.", rows.size(), in.table.label);
    if (!choices.filters.empty()) {
      std::vector<std::string> texts;
      for (const Filter& filter : choices.filters) texts.push_back(FilterText(&in.table, filter));
      shaped.supporting = StrCat("Where ", JoinOr(texts, "and"), ".");
    }
  }
  // Moved last, because the one-row headline still reads the labels from `table`.
  shaped.table = std::move(table);
}

}  // namespace ks::answer
