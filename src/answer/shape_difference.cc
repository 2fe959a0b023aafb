// The gap between the figures of two named rows: "Japan had 12 more Gold than Iran (40 vs 28)",
// or a yes or no on which is above: "Yes: Japan had 40 Gold, Iran 28.".
// Each figure is the one row its name picks; a name that picks no row or several, or a row
// without a figure, gives no answer rather than a gap worked out from something else. Two
// figures of one row ("female less male at age 100") are read from that row's two cells.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/figure_names.h"
#include "answer/shape_steps.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// The name of a value as its row is labelled: a whole number without a decimal point (a year
// read back from a card as 2003.0 is 2003).
std::string NameOf(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15) {
      return std::to_string(static_cast<int64_t>(number));
    }
  }
  return value.dump();
}

// True when the row's one key is `value`: a number as a number (a year kept as 2003.0 is the
// year 2003), anything else by its name.
bool KeyIs(const PivotRow& row, const nlohmann::json& value) {
  if (row.labels.size() != 1) return false;
  if (value.is_number() && row.keys.size() == 1 && row.keys.front().is_number()) {
    return row.keys.front().get<double>() == value.get<double>();
  }
  return EqualFold(row.labels.front(), NameOf(value));
}

// The figure of the one row whose key is `value`; nullopt when none or several are, or it has
// no figure.
std::optional<double> FigureOf(const std::vector<PivotRow>& rows, const nlohmann::json& value) {
  std::optional<double> found;
  int matches = 0;
  for (const PivotRow& row : rows) {
    if (!KeyIs(row, value)) continue;
    ++matches;
    if (!row.cur.empty()) found = row.cur.front();
  }
  return matches == 1 ? found : std::nullopt;
}

// The pair filter, whose two values are named first to second.
const Filter* PairFilter(const Choices& choices) {
  for (const Filter& filter : choices.filters) {
    if (filter.op == "in" && filter.values.size() == 2 && !choices.groupings.empty() &&
        EqualFold(filter.column, choices.groupings.front().column)) {
      return &filter;
    }
  }
  return nullptr;
}

// The two figures of the one row kept, as two named figures: the first measure and the second.
struct Sides {
  std::string first_name;
  std::string second_name;
  std::optional<double> first;
  std::optional<double> second;
};

std::optional<Sides> SidesOf(const Choices& choices, const std::vector<PivotRow>& rows) {
  if (choices.groupings.empty() && choices.measures.size() == 2) {
    if (rows.size() != 1 || rows.front().cur.size() != 2) return std::nullopt;
    return Sides{.first_name = choices.measures[0].name,
                 .second_name = choices.measures[1].name,
                 .first = rows.front().cur[0],
                 .second = rows.front().cur[1]};
  }
  const Filter* pair = PairFilter(choices);
  if (pair == nullptr) return std::nullopt;
  return Sides{.first_name = NameOf(pair->values[0]),
               .second_name = NameOf(pair->values[1]),
               .first = FigureOf(rows, pair->values[0]),
               .second = FigureOf(rows, pair->values[1])};
}

// "Female was 2 more than Male (97 vs 95).", or asked a yes or no: "Yes: Wins was 10, Losses 6."
void ShapeColumnsGap(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows,
                     const Sides& sides) {
  const Choices& choices = in.choices;
  const RegionFacts& region = in.calendar.region;
  const Unit& unit = FirstUnit(shaped);
  const double gap = *sides.first - *sides.second;
  const std::string both = StrCat(" (", unit.Short(*sides.first, region), " vs ",
                                  unit.Short(*sides.second, region), ")");
  if (choices.output == "yes_no") {
    // A top asks whether the first figure is above the second, a bottom whether it is below.
    const bool yes = choices.top && choices.top->asc ? gap < 0 : gap > 0;
    shaped.headline = StrCat(yes ? "Yes" : "No", ": ", sides.first_name, " was ",
                             unit.Short(*sides.first, region), ", ", sides.second_name, " ",
                             unit.Short(*sides.second, region), ".");
  } else {
    shaped.headline =
        gap == 0 ? StrCat(sides.first_name, " and ", sides.second_name, " were the same", both, ".")
                 : StrCat(sides.first_name, " was ", unit.Short(std::abs(gap), region),
                          gap > 0 ? " more" : " less", " than ", sides.second_name, both, ".");
    shaped.value = !choices.top ? std::abs(gap) : (choices.top->asc ? -gap : gap);
  }
  shaped.supporting = SupportingFilters(choices, in.table);
  shaped.chart = TwoTiles(sides.first_name, unit, region, {sides.first_name, *sides.first},
                          {sides.second_name, *sides.second}, -1);
  shaped.table = BaseTable(choices, in.query, rows, shaped.units, in.table);
}

// True when the gap is a time held with its last year missing: the later edge of two year
// columns ("Until" less "From") holds nothing for the row while the earlier holds a year. The
// row holds its place still ("Present"), so the span has no length yet.
bool OpenSpan(const ShapeInput& in, const Sides& sides) {
  const Choices& choices = in.choices;
  if (!choices.groupings.empty() || choices.measures.size() != 2 || sides.first || !sides.second) {
    return false;
  }
  return std::all_of(choices.measures.begin(), choices.measures.end(), [&](const Measure& m) {
    const VColumn* column = in.table.Column(m.column);
    return (m.agg == "max" || m.agg == "min") && column != nullptr && ShownAsYear(*column);
  });
}

void ShapeOpenSpan(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  ShapeNothing(shaped, in, rows);
  const std::string& last = in.choices.measures.front().name;
  shaped.headline = StrCat("The span is still open: ", last, " holds no year for it yet.");
  const std::string filters = SupportingFilters(in.choices, in.table);
  shaped.supporting =
      StrCat("A time still held has no length to give.", filters.empty() ? "" : " ", filters);
}

// "Below: Enrollment was 3,100, set against 5,000." The first word of the either-or answers
// when the one figure stands above the number, the second below it, neither when equal.
void ShapeAgainst(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  const Choices& choices = in.choices;
  const std::optional<std::pair<std::string_view, std::string_view>> either =
      EitherWords(choices.output);
  if (!either || rows.size() != 1 || rows.front().cur.size() != 1 || !rows.front().cur.front() ||
      !std::isfinite(*rows.front().cur.front())) {
    ShapeNothing(shaped, in, rows);
    return;
  }
  const double figure = *rows.front().cur.front();
  const double against = *choices.against;
  const RegionFacts& region = in.calendar.region;
  const Unit& unit = FirstUnit(shaped);
  const std::string& name = choices.measures.front().name;
  const std::string word = figure == against
                               ? std::string("Neither")
                               : UpperFirst(figure > against ? either->first : either->second);
  const std::string against_said = unit.Short(against, region);
  shaped.headline = StrCat(word, ": ", name, " was ", unit.Short(figure, region), ", set against ",
                           against_said, ".");
  shaped.value = figure;
  shaped.supporting = SupportingFilters(choices, in.table);
  shaped.chart = TwoTiles(name, unit, region, {name, figure}, {against_said, against}, -1);
  shaped.table = BaseTable(choices, in.query, rows, shaped.units, in.table);
}

}  // namespace

void ShapeDifference(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  const Choices& choices = in.choices;
  if (choices.against && choices.groupings.empty()) {
    ShapeAgainst(shaped, in, rows);
    return;
  }
  const std::optional<Sides> sides = SidesOf(choices, rows);
  if (sides && OpenSpan(in, *sides)) {
    ShapeOpenSpan(shaped, in, rows);
    return;
  }
  if (!sides || !sides->first || !sides->second) {
    ShapeNothing(shaped, in, rows);
    return;
  }
  if (choices.groupings.empty()) {
    ShapeColumnsGap(shaped, in, rows, *sides);
    return;
  }
  const std::optional<std::pair<std::string, std::string>> names =
      std::pair{sides->first_name, sides->second_name};
  const std::optional<double> first = sides->first;
  const std::optional<double> second = sides->second;
  const RegionFacts& region = in.calendar.region;
  const Unit& unit = FirstUnit(shaped);
  const std::string& figure_name = choices.measures.front().name;
  const double gap = *first - *second;
  // After a figure a count says its things ("195 more days", "1 more day"), any other figure
  // its name.
  const auto after = [&](double figure) {
    return CountedThings(figure_name, std::abs(figure) == 1).value_or(figure_name);
  };
  const std::optional<std::string> things = CountedThings(figure_name);
  const std::string both =
      StrCat(" (", unit.Short(*first, region), " vs ", unit.Short(*second, region), ")");
  const std::optional<std::pair<std::string_view, std::string_view>> either =
      EitherWords(choices.output);
  const bool asked_way = choices.output == "yes_no" || either;
  if (asked_way) {
    // A top asks whether the first is above the second, a bottom whether it is below; an
    // either-or answers with its first word then, its second the other way, neither when equal.
    const bool below = choices.top && choices.top->asc;
    const bool yes = below ? gap < 0 : gap > 0;
    const std::string word = !either    ? std::string(yes ? "Yes" : "No")
                             : gap == 0 ? std::string("Neither")
                                        : UpperFirst(yes ? either->first : either->second);
    shaped.headline =
        StrCat(word, ": ", names->first, " had ", unit.Short(*first, region), " ", after(*first),
               ", ", names->second, " ", unit.Short(*second, region), ".");
  } else if (gap == 0) {
    shaped.headline = StrCat(names->first, " and ", names->second, " had the same ",
                             things ? LowerFirst(figure_name) : figure_name, both, ".");
  } else {
    shaped.headline = StrCat(names->first, " had ", unit.Short(std::abs(gap), region),
                             gap > 0 ? " more " : (things ? " fewer " : " less "), after(gap),
                             " than ", names->second, both, ".");
  }
  if (!asked_way) {
    // No top asks for the gap either way; a top for the first less the second, a bottom for the
    // second less the first ("how many fewer").
    shaped.value = !choices.top ? std::abs(gap) : (choices.top->asc ? -gap : gap);
  }
  shaped.supporting = SupportingFilters(choices, in.table);
  shaped.chart =
      TwoTiles(figure_name, unit, region, {names->first, *first}, {names->second, *second}, -1);
  shaped.table = BaseTable(choices, in.query, rows, shaped.units, in.table);
}

}  // namespace ks::answer
