// Two figures of one row set against each other: "at age 100, how much higher is the female
// figure than the male figure", "how many more bronze than gold did the Soviet Union win". Each
// figure is a number column of the row the question picks, by a whole cell of a column that
// holds one row per value ("the Soviet Union") or by a number of a number column that does
// ("at age 100", "age 60" read as a condition). Figures that build up over rows (sales, profit)
// may instead be taken over all the rows the question keeps. Anything less certain is left as
// read.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/figure_names.h"
#include "answer/reader_gap_output.h"
#include "answer/reader_gap_rows_said.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A number column that picks one row by a number said right after it ("age 100", "age of 80").
struct RowByNumber {
  const VColumn* key = nullptr;
  nlohmann::json value;
  size_t start = 0;
  size_t end = 0;
};

// True for a number column whose every row holds a value of its own.
bool NumberKey(const VTable& table, const VColumn& column) {
  return column.kind == "number" && table.rows > 0 && column.distinct == table.rows &&
         column.filled == table.rows && column.text_number == std::nullopt;
}

// The number column terms of the question, in the order it says them; the gap word read as a
// column is the gap asked, no figure of it.
std::vector<Hit> NumberColumnHits(const Road& road, const VTable& table,
                                  const std::vector<Hit>& accepted) {
  std::vector<Hit> hits;
  for (const Hit& hit : accepted) {
    if (hit.term == nullptr || hit.term->col == nullptr ||
        (hit.term->kind != "column" && hit.term->kind != "measure") ||
        GapWordReadAsColumn(road, hit)) {
      continue;
    }
    const VColumn* column = table.Column(hit.term->col->name);
    if (column != nullptr && column->kind == "number") hits.push_back(hit);
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.a < b.a; });
  return hits;
}

// "100" as a whole number, "2.5" as a fraction: the key's cells compare equal either way.
nlohmann::json NumberSaid(const std::string& digits) {
  if (digits.find('.') == std::string::npos) return std::stoll(digits);
  return std::stod(digits);
}

std::optional<RowByNumber> RowPickedByNumber(const Road& road, const VTable& table,
                                             const std::vector<Hit>& hits) {
  // Short enough to stand for a key, and to be read as a number without overflow.
  static const RE2 kNumberAfter(R"(^\s*(?:of\s+|=\s*)?(\d{1,9}(?:\.\d{1,9})?)\b)");
  std::optional<RowByNumber> found;
  for (const Hit& hit : hits) {
    const VColumn* key = table.Column(hit.term->col->name);
    if (hit.b > road.lowered.size()) continue;
    re2::StringPiece rest(road.lowered.data() + hit.b, road.lowered.size() - hit.b);
    re2::StringPiece digits;
    if (!RE2::PartialMatch(rest, kNumberAfter, &digits) || !NumberKey(table, *key)) continue;
    // Two such keys leave the row open.
    if (found) return std::nullopt;
    const size_t start = road.OffsetOf(digits);
    found = RowByNumber{.key = key,
                        .value = NumberSaid(std::string(digits)),
                        .start = start,
                        .end = start + digits.size()};
  }
  return found;
}

// True when a condition of the question's own is on the column ("age 60" read as age = 60).
bool Conditioned(const Choices& choices, const VColumn& column) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.from == "user" && EqualFold(filter.column, column.name);
  });
}

// The number columns the question names, each once, in the order it names them, the key that
// picks the row and the columns the question's conditions are on aside.
std::vector<const VColumn*> FiguresNamed(const Choices& choices, const VTable& table,
                                         const std::vector<Hit>& hits, const VColumn* key) {
  std::vector<const VColumn*> named;
  for (const Hit& hit : hits) {
    const VColumn* column = table.Column(hit.term->col->name);
    if (column == key || Conditioned(choices, *column)) continue;
    if (std::find(named.begin(), named.end(), column) == named.end()) named.push_back(column);
  }
  return named;
}

// True when each filter the question said keeps rows by a whole text cell of a column holding
// one row per value, or by a number of a key number column ("age 60"), and there is exactly one
// of them: the row picked.
bool PicksOneRow(const Choices& choices, const VTable& table) {
  int picking = 0;
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user") continue;
    const VColumn* column = table.Column(filter.column);
    if (filter.op != "=" || filter.values.size() != 1 || column == nullptr) return false;
    const nlohmann::json& value = filter.values.front();
    const bool by_cell = value.is_string() && OneRowPerValue(table, *column);
    const bool by_key = value.is_number() && NumberKey(table, *column);
    if (!by_cell && !by_key) return false;
    ++picking;
  }
  return picking == 1;
}

// True when the reading so far holds nothing a gap of two figures would drop.
bool PlainReading(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return out.shortcut.empty() && choices.chart.empty() && !choices.compare && !choices.period &&
         choices.share_of.empty() && !out.wants_share && !out.wants_change && !out.wants_trend &&
         !out.wants_list && choices.columns.empty() && choices.output != "difference" &&
         std::all_of(choices.measures.begin(), choices.measures.end(), [](const Measure& m) {
           return m.measure_id == 0 && m.per.empty() && m.over.empty();
         });
}

// The figure of one column over the rows kept: its cell where one row is kept (the largest of
// one cell is the cell, where a sum of a figure that stands alone would be refused).
Measure FigureOf(const VColumn& column, const VTable& table, bool one_row) {
  Measure measure{.column = column.name, .agg = "sum", .from = "user"};
  if (one_row && (!FiguresAddUp(column) || YearNumber(column))) {
    measure.name = DefaultMeasureName(measure, table);
    measure.agg = "max";
  }
  return measure;
}

}  // namespace

// "How many years were there between the birth year and the death year": the gap between two
// year numbers, counted in years.
bool YearsBetweenAsked(const Road& road, const std::vector<const VColumn*>& figures) {
  static const RE2 kYearsBetween(
      R"(^\s*how\s+many\s+years\s+(?:(?:were|are)\s+there\s+|passed\s+|elapsed\s+)?between\b)");
  return figures.size() == 2 && YearNumber(*figures[0]) && YearNumber(*figures[1]) &&
         RE2::PartialMatch(road.lowered, kYearsBetween);
}

void ReadGapOfTwoColumns(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  if (table == nullptr || !PlainReading(road)) return;
  const std::vector<Hit> hits = NumberColumnHits(road, *table, accepted);
  std::optional<RowByNumber> by_number = RowPickedByNumber(road, *table, hits);
  // A number already read as the key's condition picks the row as a condition.
  if (by_number && Conditioned(road.out.choices, *by_number->key)) by_number.reset();
  const std::vector<const VColumn*> figures =
      FiguresNamed(road.out.choices, *table, hits, by_number ? by_number->key : nullptr);
  if (figures.size() != 2) return;
  const GapAsked asked =
      YearsBetweenAsked(road, figures) ? GapAsked::kDifference : AsksForGap(road);
  if (asked == GapAsked::kNone) return;
  Choices& choices = road.out.choices;
  const bool by_cell = !by_number && PicksOneRow(choices, *table);
  const bool user_filters = std::any_of(choices.filters.begin(), choices.filters.end(),
                                        [](const Filter& filter) { return filter.from == "user"; });
  const bool over_rows =
      !by_number && !by_cell && BuildsUpOverRows(*figures[0]) && BuildsUpOverRows(*figures[1]);
  // A key number said beside filters of the question's own would pick among rows they keep.
  if (!(by_number && !user_filters) && !by_cell && !over_rows) return;
  if (by_number) {
    choices.filters.push_back(Filter{
        .column = by_number->key->name, .op = "=", .values = {by_number->value}, .from = "user"});
    road.Take(by_number->start, by_number->end);
  }
  const bool one_row = by_number || by_cell;
  choices.measures = {FigureOf(*figures[0], *table, one_row),
                      FigureOf(*figures[1], *table, one_row)};
  choices.groupings.clear();
  choices.sort.reset();
  choices.top.reset();
  ShowAsGap(choices, asked);
  road.out.wants_rank = false;
  TakeGapWords(road);
  road.out.hints.push_back(StrCat("the ", figures[0]->name, " and the ", figures[1]->name,
                                  " are set against each other"));
}

}  // namespace ks::answer::internal
