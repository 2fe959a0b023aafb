// Either-or questions about one named row: "was NFL Blitz Pro released in 2002 or 2003?", "is
// Guillory from Lafayette or Opelousas?". The answer is the option the row's cell holds, so the
// reading shows that column of the row, kept to the two options: a row holding neither shows no
// data rather than a third value passed off as an answer.
#include "answer/reader_either.h"

#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/figure_names.h"
#include "answer/road_asked.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the reading so far is only value filters over the table, with nothing worked out.
bool OnlyFilters(const Road& road) {
  const Choices& choices = road.out.choices;
  return AsksForNothingYet(road) && !choices.period && !road.out.wants_list &&
         choices.filters.size() == 2;
}

// True when `filter` names exactly one row: a whole cell of a column holding one row per value,
// which no other column holds.
bool NamesOneRow(const VTable& table, const Filter& filter) {
  const VColumn* column = table.Column(filter.column);
  if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 || column == nullptr ||
      column->personal || !filter.values.front().is_string()) {
    return false;
  }
  const std::string& value = filter.values.front().get_ref<const std::string&>();
  return OneRowPerValue(table, *column) && ColumnsHolding(table, value) == 1;
}

// The bytes of the second option when the two options of `filter` stand as "A or B" in the
// question; nullopt otherwise. A year filter holds the first option, and the second is the free
// year after "or" ("in 2002 or 2003"), which joins the filter.
std::optional<std::pair<size_t, size_t>> OptionsWritten(Road& road, const VTable& table,
                                                        Filter& filter) {
  const VColumn* column = table.Column(filter.column);
  if (column == nullptr || filter.from != "user") return std::nullopt;
  if (filter.op == "in" && filter.values.size() == 2 && filter.values[0].is_string() &&
      filter.values[1].is_string()) {
    const std::string pair = StrCat(AsciiLower(filter.values[0].get<std::string>()), " or ",
                                    AsciiLower(filter.values[1].get<std::string>()));
    const size_t at = road.lowered.find(pair);
    if (at == std::string::npos) return std::nullopt;
    const size_t or_at = at + filter.values[0].get_ref<const std::string&>().size() + 1;
    return std::pair{or_at, or_at + 2};
  }
  // The year after "or" may have joined the filter already.
  const bool joined = filter.op == "in" && filter.values.size() == 2 &&
                      filter.values[0].is_number() && filter.values[1].is_number();
  if (!(joined ||
        (filter.op == "=" && filter.values.size() == 1 && filter.values.front().is_number())) ||
      !YearNumber(*column)) {
    return std::nullopt;
  }
  static const RE2 kYearOr(R"(\b(\d{4})\s+(or\s+(?:in\s+)?(\d{4}))\b)");
  re2::StringPiece first, rest, second;
  if (!RE2::PartialMatch(road.lowered, kYearOr, &first, &rest, &second)) return std::nullopt;
  int said = 0, other = 0;
  if (!absl::SimpleAtoi(absl::string_view(first.data(), first.size()), &said) ||
      !absl::SimpleAtoi(absl::string_view(second.data(), second.size()), &other) ||
      filter.values.front().get<double>() != said || said == other ||
      (joined && filter.values[1].get<double>() != other)) {
    return std::nullopt;
  }
  const size_t start = road.OffsetOf(rest);
  const size_t second_at = road.OffsetOf(second);
  if (!road.Free(start, joined ? second_at : start + rest.size())) return std::nullopt;
  filter.op = "in";
  filter.values = {said, other};
  return std::pair{start, start + rest.size()};
}

// The either-or output two words ask for when a figure is set against a number, in either
// order; nullopt for any other pair. The answer is one of the two words, as the question says
// them, so a pair whose words differ from the output's ("fewer", "over") is left unread.
std::optional<std::string_view> AgainstOutput(std::string_view first, std::string_view second) {
  const auto said = [&](std::string_view one, std::string_view other) {
    return (first == one && second == other) || (first == other && second == one);
  };
  if (said("more", "less")) return "more_or_less";
  if (said("higher", "lower")) return "higher_or_lower";
  if (said("above", "below")) return "above_or_below";
  return std::nullopt;
}

// True when the reading so far is one figure and conditions, nothing grouped, ranked or set
// against anything else.
bool OneFigureAlone(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return out.shortcut.empty() && choices.measures.size() == 1 && choices.groupings.empty() &&
         choices.chart.empty() && !choices.compare && !choices.top && !choices.row_place &&
         !choices.having && choices.share_of.empty() && choices.columns.empty() &&
         !out.wants_rank && !out.wants_share && !out.wants_change && !out.wants_trend &&
         !out.wants_list;
}

// True when the conditions keep one row: each a whole value said, one of them a cell naming one
// row, or a year of a year number held on one row each.
// True when `measure` is a plain sum of a number column whose figures add up and the question
// says one of `words` ("total", "combined").
bool SumOfFiguresSaid(const Road& road, const Measure& measure, const VTable& table,
                      const RE2& words) {
  const VColumn* figure = table.Column(measure.column);
  return measure.agg == "sum" && measure.measure_id == 0 && measure.per.empty() &&
         measure.over.empty() && figure != nullptr && figure->kind == "number" &&
         FiguresAddUp(*figure) && RE2::PartialMatch(road.lowered, words);
}

bool KeepsOneRow(const VTable& table, const Choices& choices) {
  if (choices.filters.empty() || choices.period) return false;
  bool one_row = false;
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1) return false;
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr) return false;
    const bool year_row = filter.values.front().is_number() && YearNumber(*column) &&
                          table.rows > 0 && column->distinct == table.rows &&
                          column->filled == table.rows;
    one_row = one_row || year_row || NamesOneRow(table, filter);
  }
  return one_row;
}

// The year `number` is written as: four digits, no separator, in the years of records, with
// nothing after it but the question's end ("than 2022?", not "than 2000 units"); nullopt
// otherwise.
std::optional<int> WrittenAsYear(const Road& road, re2::StringPiece number) {
  constexpr int kFirstYear = 1000;
  constexpr int kLastYear = 2199;
  static const RE2 kEnd(R"(^[\s?.!]*$)");
  int year = 0;
  const size_t end = road.OffsetOf(number) + number.size();
  if (number.size() != 4 ||
      !absl::SimpleAtoi(absl::string_view(number.data(), number.size()), &year) ||
      year < kFirstYear || year > kLastYear ||
      !RE2::FullMatch(re2::StringPiece(road.lowered).substr(end), kEnd)) {
    return std::nullopt;
  }
  return year;
}

// True when a date or a year number of the table spans `year`, as the source measured them.
bool YearOfData(const VTable& table, int year) {
  for (const VColumn& column : table.Columns()) {
    if (column.kind == "date" && column.first_year && column.last_year &&
        *column.first_year <= year && year <= *column.last_year) {
      return true;
    }
    if (column.kind == "number" && YearNumber(column) && column.least && column.most &&
        *column.least <= year && year <= *column.most) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool TotalAsked(const Road& road, const Measure& measure, const VTable& table) {
  static const RE2 kTotal(R"(\b(?:total|combined|altogether)\b)");
  return SumOfFiguresSaid(road, measure, table, kTotal);
}

void ReadFigureAgainstNumber(Road& road, const VTable* table) {
  // A yes-or-no opening, perhaps after a phrase that sets the scene ("in 1994, were there"; a
  // year may go without its comma).
  static const RE2 kOpening(
      R"(^\s*(?:(?:in|on|at|for|during|of)\b[^,]*,\s*|(?:in|during)\s+\d{4}\s+)?)"
      R"((?:was|is|were|are|did|does|do|has|had)\b)");
  // Group 1: the words said, 2 and 3 the two options, 4 the number.
  static const RE2 kAgainst(
      R"(\b((more|less|higher|lower|above|below)\s+or\s+(more|less|higher|lower|above|below))"
      R"((?:\s+than)?\s+(\d{1,3}(?:,\d{3})+|\d+)(?:\.\d+)?)\b)");
  re2::StringPiece said, first, second, number;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kOpening) ||
      !RE2::PartialMatch(road.lowered, kAgainst, &said, &first, &second, &number)) {
    return;
  }
  const std::optional<std::string_view> output = AgainstOutput(
      std::string_view(first.data(), first.size()), std::string_view(second.data(), second.size()));
  const size_t start = road.OffsetOf(said);
  const size_t number_at = road.OffsetOf(number);
  // A decimal part is not read: "above or below 2.5" is left alone.
  const size_t end = start + said.size();
  std::string digits(number.data(), number.size());
  digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
  double against = 0;
  if (!output || !absl::SimpleAtod(digits, &against) || end != number_at + number.size()) return;
  if (!road.Free(start, number_at)) return;
  // "More than 700" may have been read as a condition of its own on the number: it is the
  // number the figure is set against, never a condition on the rows.
  Choices& choices = road.out.choices;
  std::vector<Filter> filters;
  for (const Filter& filter : choices.filters) {
    const bool of_number = filter.from == "user" && filter.values.size() == 1 &&
                           filter.values.front().is_number() &&
                           filter.values.front().get<double>() == against &&
                           (filter.op == "<" || filter.op == "<=" || filter.op == ">" ||
                            filter.op == ">=" || filter.op == "=");
    if (!of_number) filters.push_back(filter);
  }
  const bool number_free = road.Free(number_at, number_at + number.size());
  if (!number_free && filters.size() == choices.filters.size()) return;
  // A year read from the number is no period of the rows.
  if (choices.period && AsciiLower(choices.period->phrase).find(digits) != std::string::npos) {
    return;
  }
  // "Was revenue in 2023 more or less than 2022": a number written as a year of the data, with
  // no unit after it, may be another year to set the figure against rather than an amount.
  if (const std::optional<int> year = WrittenAsYear(road, number);
      year && YearOfData(*table, *year)) {
    return;
  }
  const std::vector<Filter> kept = choices.filters;
  choices.filters = filters;
  if (!OneFigureAlone(road)) {
    choices.filters = kept;
    return;
  }
  Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  const bool counted = measure.agg == "count" && measure.column == "*" && measure.measure_id == 0 &&
                       measure.per.empty() && measure.over.empty();
  const bool plain_sum = measure.agg == "sum" && measure.measure_id == 0 && measure.per.empty() &&
                         measure.over.empty() && figure != nullptr && figure->kind == "number";
  // A total of figures that add up, or an average, the question itself asks for ("is the
  // total enrollment above 20000") is the figure of all the kept rows.
  static const RE2 kTotal(R"(\b(?:total|combined)\b)");
  static const RE2 kAverage(R"(\b(?:average|mean)\b)");
  const bool whole_said = SumOfFiguresSaid(road, measure, *table, kTotal) ||
                          (measure.agg == "avg" && measure.measure_id == 0 && measure.per.empty() &&
                           measure.over.empty() && RE2::PartialMatch(road.lowered, kAverage));
  // A level read as its average ("the price of Alpha") is, over the one row the conditions
  // keep, that row's cell.
  const bool plain_average = measure.agg == "avg" && measure.measure_id == 0 &&
                             measure.per.empty() && measure.over.empty() && figure != nullptr &&
                             figure->kind == "number";
  // The figure is what the kept rows hold whatever their number (their count, a total that
  // builds up over rows), or the one cell of the one row the conditions keep.
  const bool one_cell = ((plain_sum && !BuildsUpOverRows(*figure)) || plain_average) &&
                        !whole_said && KeepsOneRow(*table, choices);
  if (!(counted || whole_said || (plain_sum && BuildsUpOverRows(*figure)) || one_cell)) {
    choices.filters = kept;
    return;
  }
  if (one_cell && (plain_average || !FiguresAddUp(*figure))) {
    // The cell of one row, never a sum of a figure that stands alone (a rating, a rank), nor
    // an average: it keeps the name a sum would have ("Price").
    if (measure.name.empty()) {
      Measure named = measure;
      named.agg = "sum";
      measure.name = DefaultMeasureName(named, *table);
    }
    measure.agg = "max";
  }
  road.Take(start, end);
  choices.against = against;
  choices.output = std::string(*output);
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("the ", counted ? std::string("number of rows") : measure.column,
                                  " is set against ", digits));
}

void ReadEitherValue(Road& road, const VTable* table) {
  // A yes-or-no opening that asks no comparison: "was", "is", "did", never "more" or "higher".
  static const RE2 kOpening(R"(^\s*(?:was|is|were|are|did|does|do)\b)");
  static const RE2 kCompared(
      R"(\b(more|less|fewer|most|least|higher|lower|larger|smaller|bigger|better|worse|than|)"
      R"(before|after|above|below|earlier|later)\b)");
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kOpening) ||
      RE2::PartialMatch(road.lowered, kCompared) || !OnlyFilters(road)) {
    return;
  }
  std::vector<Filter>& filters = road.out.choices.filters;
  const size_t named = NamesOneRow(*table, filters[0]) ? 0 : 1;
  if (!NamesOneRow(*table, filters[named])) return;
  Filter& options = filters[1 - named];
  if (EqualFold(options.column, filters[named].column)) return;
  const Filter kept = options;
  const std::optional<std::pair<size_t, size_t>> or_words = OptionsWritten(road, *table, options);
  const VColumn* shown = table->Column(options.column);
  if (!or_words || shown == nullptr || shown->personal) {
    options = kept;
    return;
  }
  road.Take(or_words->first, or_words->second);
  // "is Guillory from Lafayette or Opelousas": the word before the options only joins them.
  static const RE2 kJoining(R"(\b(from|in|on|at|for)\s+$)");
  re2::StringPiece before(road.lowered.data(), or_words->first), joining;
  if (RE2::PartialMatch(before, kJoining, &joining)) {
    road.TakeIfFree(joining);
  }
  Choices& choices = road.out.choices;
  choices.columns = {shown->name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat(shown->name, " is shown for the row ",
                                  filters[named].values.front().get<std::string>(),
                                  " names, kept to the two options"));
}

}  // namespace ks::answer::internal
