/*
 * Turns the rows a query returned into a shown answer: units, headline, supporting line, table and
 * chart. ShapeWithRest directs the work: it drops repeated measures, fills the units and the
 * account of how the answer was reached, then hands over to the first shaper that fits. Pivot
 * stands between, gathering raw rows into keyed figures for most shapers. Positions tie everything
 * together, since a measure's place in the choices is also its place in the query, the units and
 * each row's figures.
 */
#include "answer/shape.h"

#include <absl/strings/str_format.h>
#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "answer/apply_chart.h"
#include "answer/check.h"
#include "answer/figure_names.h"
#include "answer/histogram.h"
#include "answer/how.h"
#include "answer/shape_steps.h"
#include "answer/suggest.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// Rows of these two query shapes carry a tag cell ahead of their keys, which moves every later
// cell by one.
constexpr std::string_view kCompare = "compare";
constexpr std::string_view kShare = "share";

// The text that gathers tagged rows by group: equal key cells give equal texts.
std::string GroupText(const plugin::Row& row, size_t first, size_t count) {
  // The separator keeps the cells 1, 23 apart from 12, 3. JSON text escapes control characters, so
  // no cell can hold the separator itself, and the quotes keep the text "1" apart from the number
  // 1.
  std::string out;
  for (size_t index = first; index < first + count; ++index) {
    out += row[index].dump();
    out += '\x1f';
  }
  return out;
}

// A string is taken bare, because its dump would keep the quotes and match none of the tags Pivot
// compares with.
std::string TagOf(const nlohmann::json& cell) {
  return cell.is_string() ? cell.get<std::string>() : cell.dump();
}

// `first` is 0 for plain rows and 1 for tagged ones. The row must hold at least `first + count`
// cells, which Pivot checks before calling.
PivotRow NewRow(const Query& query, const plugin::Row& raw, size_t first, size_t count,
                const Calendar& calendar) {
  PivotRow row;
  row.keys.assign(raw.begin() + static_cast<ptrdiff_t>(first),
                  raw.begin() + static_cast<ptrdiff_t>(first + count));
  for (size_t position = 0; position < count; ++position) {
    // When the query lists columns, there may be more key cells than `query.keys`; those beyond
    // get no grain.
    std::string_view grain =
        position < query.keys.size() ? std::string_view(query.keys[position].grain) : "";
    if (position < query.keys.size() && query.keys[position].month_numbers) grain = kMonthOfYear;
    // Days of a date kept as months are the months themselves.
    if (position < query.keys.size() && query.keys[position].months_kept) grain = kMonthsKept;
    row.labels.push_back(KeyLabel(CellOf(row.keys[position]), grain, calendar));
  }
  return row;
}

// The result has `count` places whatever the row's length: cells a short row lacks stay absent,
// and the later measures keep their positions.
Figures ReadFigures(const plugin::Row& raw, size_t first, size_t count) {
  Figures figures(count);
  for (size_t m = 0; m < count && first + m < raw.size(); ++m) {
    figures[m] = ToFloat(CellOf(raw[first + m]));
  }
  return figures;
}

// Nothing to show: no rows, or a single line of figures that are all absent. A zero is a
// figure like any other and is shown.
bool NothingToShow(const Query& query, const std::vector<PivotRow>& rows) {
  if (rows.empty()) return true;
  // Keyed rows count as something to show even when all their figures are absent.
  if (!query.keys.empty()) return false;
  for (const PivotRow& row : rows) {
    for (const std::optional<double>& figure : row.cur) {
      if (figure) return false;
    }
    // A comparison with figures only in the earlier period is still an answer.
    if (query.shape == kCompare) {
      for (const std::optional<double>& figure : row.prev) {
        if (figure) return false;
      }
    }
  }
  return true;
}

// Digits after the point of a plain number that is not whole by nature, as the headline writes it.
constexpr int kAverageDecimals = 2;

// True for a figure worked out by dividing (an average, a median, a per or an over).
bool Averaged(const Measure& measure) {
  // The `per`, `over` and `weight` tests matter for sums too: a sum of whole numbers divided by
  // another can have decimals.
  return measure.agg == "avg" || measure.agg == "median" || !measure.per.empty() ||
         !measure.over.empty() || !measure.weight.empty();
}

// True for the earliest or latest of a whole-number year column: a year, not a quantity.
bool YearFigure(const Measure& measure, const VTable& table) {
  const VColumn* column = table.Column(measure.column);
  return (measure.agg == "min" || measure.agg == "max") && measure.measure_id == 0 &&
         column != nullptr && ShownAsYear(*column);
}

// The dispatcher's promise to every shaper: one unit per measure.
void FillUnits(Shaped& shaped, const Choices& choices, const VTable& table,
               const RegionFacts& region) {
  // Places in `units` follow those of the measures, and units are appended, so this runs once on a
  // fresh `shaped`. The year test comes first so that a year, no longer a "number", gains no
  // decimals below.
  for (const Measure& measure : choices.measures) {
    Unit unit = UnitOf(measure, region);
    if (YearFigure(measure, table)) unit.kind = "year";
    // An average of whole numbers has decimals: the table must show those the headline shows.
    if (Averaged(measure) && unit.kind == "number") {
      // Raises but never lowers: 0 decimals become 2, while 3 stay 3.
      unit.decimals = std::max(unit.decimals, kAverageDecimals);
    }
    shaped.units.push_back(std::move(unit));
  }
}

// Two names for one figure (a synonym read as a second measure) work out the same thing.
bool SameFigure(const Measure& a, const Measure& b) {
  // The measure's name is left out on purpose. Format and currency count, so one sum shown in two
  // formats stays two figures.
  return a.column == b.column && a.agg == b.agg && a.per == b.per && a.over == b.over &&
         a.weight == b.weight && a.measure_id == b.measure_id && a.format == b.format &&
         a.currency == b.currency;
}

// The positions of measures that repeat an earlier one, in order.
std::vector<size_t> RepeatedMeasures(const Choices& choices) {
  // For measures A, B, A, A the result is 2, 3. The break lists each repeat once, and the rising
  // order is what EraseAt relies on.
  std::vector<size_t> out;
  for (size_t later = 1; later < choices.measures.size(); ++later) {
    for (size_t earlier = 0; earlier < later; ++earlier) {
      if (SameFigure(choices.measures[earlier], choices.measures[later])) {
        out.push_back(later);
        break;
      }
    }
  }
  return out;
}

template <typename T>
void EraseAt(std::vector<T>& items, const std::vector<size_t>& positions, size_t offset) {
  // Goes from the back so that an erased item does not shift those still to go: with offset 2 and
  // positions 1 and 3, item 5 goes first, then item 3. Positions past the end of a short row are
  // passed over.
  for (auto at = positions.rbegin(); at != positions.rend(); ++at) {
    if (offset + *at < items.size())
      items.erase(items.begin() + static_cast<ptrdiff_t>(offset + *at));
  }
}

// One measure, its query figure and its cells in the raw and rest rows, all kept once.
struct WithoutRepeats {
  Choices choices;
  Query query;
  std::vector<plugin::Row> rows;
  std::vector<plugin::Row> rest_rows;
};

// Works on copies, leaving the caller's choices, query and rows as they were. All of them must
// lose the same measures, or figures would be read under another measure's name and unit.
WithoutRepeats DropRepeats(const Choices& choices, const Query& query,
                           const std::vector<plugin::Row>& rows,
                           const std::vector<plugin::Row>& rest_rows,
                           const std::vector<size_t>& repeats) {
  WithoutRepeats out{choices, query, rows, rest_rows};
  // Must count keys the same way Pivot does, or the wrong cells would be erased.
  const size_t key_count = query.columns.empty() ? query.keys.size() : query.columns.size();
  const bool tagged = query.shape == kCompare || query.shape == kShare;
  // In a comparison with two keys, figures start at cell 3 (tag, key, key), so a repeat at
  // position 1 is cell 4.
  const size_t first_figure = key_count + (tagged ? 1 : 0);
  EraseAt(out.choices.measures, repeats, 0);
  EraseAt(out.query.measures, repeats, 0);
  for (plugin::Row& row : out.rows) EraseAt(row, repeats, first_figure);
  // Rest rows are cut from offset 0: they have neither tag nor keys before their figures.
  for (plugin::Row& row : out.rest_rows) EraseAt(row, repeats, 0);
  return out;
}

}  // namespace

bool ShownAsYear(const VColumn& column) {
  if (YearNumber(column)) return true;
  // The edges of a time held ("From", "Until", "Took office", "Left office", "Start year"):
  // years only where the samples show them, since a bare "Start" may hold any figure.
  static const RE2 kEdge(
      R"(^(?:(?:year|season)\s+)?(?:from|until|till|to|since|start|started|began|end|ended|)"
      R"(first|last|joined|left|departed|retired|closed|took\s+office|left\s+office|)"
      R"(entered\s+office)(?:\s+(?:year|season))?$)");
  // The samples must agree as well as the name, and a column without samples is refused. The whole
  // name has to match, so "start date" is no year.
  return column.kind == "number" && !column.hidden && !column.samples.empty() &&
         SamplesAreYears(column.samples) && RE2::FullMatch(Words(column.name), kEdge);
}

// Plain rows give one result row each. Tagged rows are merged by their keys, in the order each
// group is first seen.
std::vector<PivotRow> Pivot(const Query& query, const std::vector<plugin::Row>& rows,
                            const Calendar& calendar) {
  const size_t key_count = query.columns.empty() ? query.keys.size() : query.columns.size();
  const size_t measure_count = query.measures.size();
  std::vector<PivotRow> out;
  if (query.shape != kCompare && query.shape != kShare) {
    out.reserve(rows.size());
    for (const plugin::Row& raw : rows) {
      // A row too short for its keys is dropped, so a place in the result need not be the same
      // place in `rows`.
      if (raw.size() < key_count) continue;
      PivotRow row = NewRow(query, raw, 0, key_count, calendar);
      row.cur = ReadFigures(raw, key_count, measure_count);
      out.push_back(std::move(row));
    }
    return out;
  }

  // Maps a group's text to its index in `out`. For example, (current, North, 10) and (previous,
  // North, 8) end as one row with `cur` 10 and `prev` 8.
  std::unordered_map<std::string, size_t> place;
  place.reserve(rows.size());
  out.reserve(rows.size());
  for (const plugin::Row& raw : rows) {
    if (raw.size() < key_count + 1) continue;
    const std::string tag = TagOf(raw[0]);
    const auto [found, added] = place.try_emplace(GroupText(raw, 1, key_count), out.size());
    if (added) out.push_back(NewRow(query, raw, 1, key_count, calendar));
    // A second row with the same tag and keys replaces the figures of the first. A row with an
    // unknown tag still makes its group, but its figures are dropped.
    PivotRow& row = out[found->second];
    Figures figures = ReadFigures(raw, key_count + 1, measure_count);
    if (tag == "current" || tag == "part") {
      row.cur = std::move(figures);
    } else if (tag == "previous") {
      row.prev = std::move(figures);
    } else if (tag == "whole") {
      row.whole = std::move(figures);
    }
  }
  // A group seen on one side only gets absent figures, not zeros, on the other, at full length so
  // that shapers can index by measure.
  for (PivotRow& row : out) {
    if (row.cur.empty()) row.cur.resize(measure_count);
    if (query.shape == kCompare && row.prev.empty()) row.prev.resize(measure_count);
    if (query.shape == kShare && row.whole.empty()) row.whole.resize(measure_count);
  }
  return out;
}

Shaped ShapeWithRest(const Choices& choices, const Query& query,
                     const std::vector<plugin::Row>& rows,
                     const std::vector<plugin::Row>& rest_rows, const Vocab& vocab,
                     const Calendar& calendar) {
  // Repeats can be cut by position only while query and choices list equally many measures. The
  // call below repeats at most once, since what is kept holds no two equal figures.
  if (const std::vector<size_t> repeats = RepeatedMeasures(choices);
      !repeats.empty() && query.measures.size() == choices.measures.size() &&
      query.shape != "distribution") {
    const WithoutRepeats once = DropRepeats(choices, query, rows, rest_rows, repeats);
    return ShapeWithRest(once.choices, once.query, once.rows, once.rest_rows, vocab, calendar);
  }
  const RegionFacts& region = calendar.region;
  Shaped shaped;
  const VTable* found = vocab.Table(choices.table);
  // Shaping never fails: an unknown table reads as one without columns under its own name.
  VTable unknown;
  unknown.ref = unknown.name = unknown.label = choices.table;
  // `table` can always be read, while `found` may be null; How and ApplyChart are given `found`.
  const VTable& table = found != nullptr ? *found : unknown;

  // Comes before every shaper, because they read `shaped.units` by measure position.
  FillUnits(shaped, choices, table, region);
  shaped.how = How(choices, &vocab, found, region);
  if (const std::string anchor = AnchorText(choices, calendar); !anchor.empty()) {
    StrAppend(&shaped.how, " ", anchor);
  }

  // Leaves at once: neither AskNext nor ApplyChart is called from here for a distribution.
  if (query.shape == "distribution") {
    ShapeDistribution(shaped, choices, rows, table, calendar);
    return shaped;
  }
  const ShapeInput in{choices, query, vocab, table, calendar};
  const QueryForm form{.shape = query.shape, .keys = query.keys.size()};
  // A list that also has measures does not stop here and goes on to the keyed shapers.
  if (choices.output == "list" && choices.measures.empty()) {
    ShapeList(shaped, in, rows);
    shaped.ask_next = AskNext(choices, vocab, calendar, nullptr);
    ApplyChart(shaped, choices, form, {}, rows, found, region);
    return shaped;
  }
  // Returns true when it has made the answer itself. It is tried before the test for empty
  // results, which would otherwise claim the answer first.
  if (ShapeDayFigure(shaped, in, rows)) {
    shaped.ask_next = AskNext(choices, vocab, calendar, nullptr);
    return shaped;
  }
  // Lists and histograms read the raw rows; every other answer reads keyed figures.
  std::vector<PivotRow> pivoted = Pivot(query, rows, calendar);
  // This guard lets the later shapers rely on at least one measure and one row: ShapeNumber takes
  // the front of both unchecked.
  if (choices.measures.empty() || NothingToShow(query, pivoted)) {
    ShapeNothing(shaped, in, pivoted);
    shaped.ask_next = AskNext(choices, vocab, calendar, nullptr);
    return shaped;
  }
  if (ShapeDayRanking(shaped, in, pivoted, rows)) {
    shaped.ask_next = AskNext(choices, vocab, calendar, nullptr);
    return shaped;
  }

  // The query's shape is asked before the chosen output. A share answered by tagged rows goes to
  // ShapeSharePart, and one without them to ShapeShareGroups; a trend without keys falls through
  // to ShapeNumber.
  if (query.shape == "difference") {
    ShapeDifference(shaped, in, pivoted);
  } else if (query.shape == kCompare) {
    ShapeCompare(shaped, in, pivoted);
  } else if (query.shape == kShare) {
    ShapeSharePart(shaped, in, pivoted);
  } else if (choices.output == "share") {
    ShapeShareGroups(shaped, in, pivoted);
  } else if (choices.output == "trend" && !query.keys.empty()) {
    ShapeTrend(shaped, in, pivoted);
  } else if (!query.keys.empty()) {
    ShapeRanking(shaped, in, pivoted, OthersRow(choices, query, pivoted, rest_rows));
  } else {
    ShapeNumber(shaped, in, pivoted);
  }

  // A gap with a row missing is no answer: no first figure stands in for it.
  if (!shaped.value && shaped.status == "ok" && !pivoted.empty() && !pivoted.front().cur.empty()) {
    shaped.value = pivoted.front().cur.front();
  }
  // Only this last path hands AskNext the pivoted rows; the earlier exits pass null.
  shaped.ask_next = AskNext(choices, vocab, calendar, &pivoted);
  ApplyChart(shaped, choices, form, pivoted, rows, found, region);
  // Follows ApplyChart so that the axes named are those of the chart it leaves.
  if (shaped.chart) NameAxes(*shaped.chart, choices, query, table, region);
  return shaped;
}

// May be reached with no measures at all, hence the test before taking the title. `rows` can still
// hold a line of absent figures, which BaseTable receives.
void ShapeNothing(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  const Choices& choices = in.choices;
  shaped.status = "no_data";
  shaped.headline =
      StrCat("No data for ", choices.period ? choices.period->label : "the data chosen", ".");
  shaped.supporting =
      StrCat("Nothing in ", in.table.label, " matched. Try a different period or fewer filters.");
  shaped.table = BaseTable(choices, in.query, rows, shaped.units, in.table);
  Chart chart;
  chart.type = "table";
  chart.title = choices.measures.empty() ? "" : choices.measures.front().name;
  chart.unit = FirstUnit(shaped);
  chart.highlight = -1;
  shaped.chart = std::move(chart);
}

void ShapeNumber(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  const Choices& choices = in.choices;
  const RegionFacts& region = in.calendar.region;
  // Reads the first row only, which is enough because this shaper is reached when the query has no
  // keys.
  const PivotRow& row = rows.front();
  Chart chart;
  chart.type = "tiles";
  chart.title = choices.measures.front().name;
  chart.unit = FirstUnit(shaped);
  chart.highlight = -1;
  std::vector<std::string> phrases;
  for (size_t i = 0; i < choices.measures.size(); ++i) {
    const Measure& measure = choices.measures[i];
    const Unit unit = i < shaped.units.size() ? shaped.units[i] : FirstUnit(shaped);
    // An absent figure stays absent in the tile and reads "no value", so it cannot be mistaken for
    // zero.
    const std::optional<double> figure = i < row.cur.size() ? row.cur[i] : std::nullopt;
    const std::string text = figure ? unit.Short(*figure, region) : "no value";
    chart.tiles.push_back(Tile{.label = measure.name,
                               .value = figure,
                               .text = text,
                               .delta = "",
                               .tone = "",
                               .unit = unit});
    phrases.push_back(StrCat(measure.name, " ", text));
  }
  const std::string period = InPeriod(choices);
  // One measure makes a sentence, such as "Revenue was 5."; several are joined as pairs of name
  // and figure, such as "Revenue 5 and Orders 3."
  if (choices.measures.size() == 1) {
    shaped.headline = absl::StrFormat("%s%s was %s.", choices.measures.front().name, period,
                                      chart.tiles.front().text);
  } else {
    shaped.headline = StrCat(UpperFirst(JoinOr(phrases, "and")), period, ".");
  }
  shaped.supporting = SupportingFilters(choices, in.table);
  shaped.chart = std::move(chart);
  shaped.table = BaseTable(choices, in.query, rows, shaped.units, in.table);
}

}  // namespace ks::answer
