#include "answer/reader_months_offered.h"

#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/month_numbers.h"
#include "answer/reader_comparatives.h"
#include "answer/reader_date_part_of.h"
#include "answer/text_date_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The two months of "[in] M1 or [in] M2", with the bytes from the first month's words (the "in"
// before it, when said, included) to the second's end.
struct MonthsOffered {
  int first = 0;
  int second = 0;
  ByteSpan joined;
};

bool Digit(char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); }

// True when a number stands right beside [start, end) ("4 July", "July 2010"): a day or a year,
// which names another time than the month of every year.
bool NumberBeside(std::string_view text, size_t start, size_t end) {
  size_t after = end;
  while (after < text.size() && (text[after] == ' ' || text[after] == ',')) ++after;
  if (after < text.size() && Digit(text[after])) return true;
  size_t before = start;
  while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == ',')) --before;
  return before > 0 && Digit(text[before - 1]);
}

// The months of the one "M1 or M2" the question says, both full names (a short "may" or
// "mar" may be a verb or an abbreviation of something else) and free; nullopt otherwise, also
// where a third month is said.
std::optional<MonthsOffered> MonthsOfferedIn(const Road& road) {
  static const RE2 kJoin(R"(^\s*,?\s*or\s+(?:in\s+)?$)");
  const std::string_view text = road.lowered;
  const std::vector<MonthWord> words = MonthWords(text);
  if (words.size() != 2) return std::nullopt;
  const MonthWord& first = words[0];
  const MonthWord& second = words[1];
  for (const MonthWord& word : words) {
    const std::optional<std::string> name = MonthNameOf(word.month);
    if (!name || word.end - word.start != name->size() || !road.Free(word.start, word.end) ||
        NumberBeside(text, word.start, word.end)) {
      return std::nullopt;
    }
  }
  const std::string_view between = text.substr(first.end, second.start - first.end);
  if (first.month == second.month || !RE2::FullMatch(between, kJoin)) return std::nullopt;
  constexpr std::string_view kIn = "in ";
  size_t first_start = first.start;
  if (first_start >= kIn.size() && text.substr(first_start - kIn.size(), kIn.size()) == kIn &&
      road.Free(first_start - kIn.size(), first_start)) {
    first_start -= kIn.size();
  }
  return MonthsOffered{
      .first = first.month, .second = second.month, .joined = {first_start, second.end}};
}

// The one word that sets the two against each other, with its bytes: true in `fewer` for the
// words of the smaller ("fewer", "less", "lower"). Nullopt when none is said, or both ways ("more
// or less"). Of the rows counted only "more" and "fewer" are said; "higher" and "bigger" speak
// of a figure.
std::optional<ByteSpan> WayWord(const Road& road, bool figure, bool& fewer) {
  static const RE2 kMore(R"(\b(more|most)\b)");
  static const RE2 kHigher(
      R"(\b(higher|highest|larger|largest|bigger|biggest|greater|greatest)\b)");
  static const RE2 kFewer(R"(\b(fewer|fewest|less|least|lower|lowest|smaller|smallest)\b)");
  std::optional<ByteSpan> found;
  for (const auto& [pattern, smaller] :
       {std::pair{&kMore, false}, std::pair{&kHigher, false}, std::pair{&kFewer, true}}) {
    re2::StringPiece rest(road.lowered), word;
    while (RE2::FindAndConsume(&rest, *pattern, &word)) {
      if (found && smaller != fewer) return std::nullopt;
      if (pattern == &kHigher && !figure) return std::nullopt;
      fewer = smaller;
      found = road.SpanOf(word);
    }
  }
  return found;
}

// True when the measure read is a figure each month is the total of: the rows counted, or a
// figure that adds up and builds up over rows (sales, orders), never a level or a price; with
// `fall` (a comparative such as "wetter" named it), a figure of rain too.
bool TotalOfEachMonth(const Measure& measure, const VTable& table, bool fall) {
  if (measure.column == "*") return measure.agg == "count";
  const VColumn* figure = table.Column(measure.column);
  return measure.agg == "sum" && figure != nullptr && figure->kind == "number" &&
         FiguresAddUp(*figure) && (BuildsUpOverRows(*figure) || (fall && FallAddsUp(*figure)));
}

// True when the reading counts the rows (or totals a figure of theirs) and asks nothing else of
// them: no other figure, shown column, ranking, period, bound or share. A grouping may only be
// the date by its month.
bool OnlyTotalOfMonths(const Road& road, const VTable& table, const VColumn& date,
                       bool fall = false) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (choices.measures.size() > 1 || choices.top || choices.period || choices.compare ||
      choices.having || choices.row_place || !choices.columns.empty() ||
      !choices.share_of.empty() || !choices.chart.empty() || !out.shortcut.empty() ||
      out.wants_share || out.wants_change || road.row_order_asked) {
    return false;
  }
  // "Which month" groups the date by month as a trend would; a trend asked otherwise is not.
  if (out.wants_trend && choices.groupings.empty()) return false;
  if (choices.measures.size() == 1 && !TotalOfEachMonth(choices.measures.front(), table, fall)) {
    return false;
  }
  const bool filters_on_date =
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return EqualFold(filter.column, date.name); });
  if (filters_on_date) return false;
  return std::all_of(choices.groupings.begin(), choices.groupings.end(), [&](const Grouping& g) {
    return EqualFold(g.column, date.name) && (g.grain == "month_of_year" || g.grain == "month");
  });
}

}  // namespace

void ReadMonthsOfferedOnDate(Road& road, const VTable* table) {
  if (table == nullptr) return;
  Choices& choices = road.out.choices;
  const VColumn* date = DateOfDatePart(choices, *table);
  if (date == nullptr) return;
  const std::optional<MonthsOffered> months = MonthsOfferedIn(road);
  if (!months) return;
  if (!OnlyTotalOfMonths(road, *table, *date)) return;
  // "Was October or November wetter": a comparative naming the one figure it measures is the
  // way and the figure at once, totalled over each month's rows.
  std::optional<FigureOfComparative> adjective;
  if (choices.measures.empty()) {
    adjective = FreeComparativeFigure(road, *table);
    if (adjective) {
      choices.measures = {Measure{.column = adjective->figure->name, .agg = "sum", .from = "user"}};
      if (!OnlyTotalOfMonths(road, *table, *date, /*fall=*/true)) {
        choices.measures.clear();
        return;
      }
    }
  }
  const bool figure = !choices.measures.empty() && choices.measures.front().column != "*";
  bool fewer = false;
  std::optional<ByteSpan> way;
  if (adjective) {
    fewer = adjective->direction.fewer;
    way = ByteSpan{adjective->direction.start, adjective->direction.end};
    if (fewer) choices.measures.clear();
  } else {
    way = WayWord(road, figure, fewer);
  }
  // The fewer of two may have no rows at all, and no group to be named by: left unread.
  if (!way || fewer) return;
  // With nothing counted yet, the rows must be what the way word is said of ("more games").
  if (choices.measures.empty() && !RowsNamedRightAfter(road, way->end)) return;
  if (road.Free(way->start, way->end)) road.Take(way->start, way->end);
  road.Take(months->joined.start, months->joined.end);
  if (choices.measures.empty()) {
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  }
  choices.filters.push_back(Filter{.column = date->name,
                                   .op = "month",
                                   .values = {int64_t{months->first}, int64_t{months->second}},
                                   .from = "user"});
  choices.groupings = {Grouping{.column = date->name, .grain = "month_of_year", .from = "user"}};
  choices.top = Top{.n = 1, .asc = fewer, .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.out.wants_trend = false;
  road.out.wants_rank = true;
  road.out.rank_asc = fewer;
  road.two_rows_read = true;
  const Measure& measure = choices.measures.front();
  const bool rows = measure.column == "*";
  road.out.hints.push_back(StrCat(
      rows ? "the rows" : StrCat("the ", measure.column), " in “",
      road.question.substr(months->joined.start, months->joined.end - months->joined.start),
      rows ? "” are counted" : "” are added up", " by month of ", date->name, ", the more named"));
}

bool RowsNamedRightAfter(const Road& road, size_t at) {
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& noun) {
    if (noun.first < at) return false;
    const std::string_view gap = std::string_view(road.lowered).substr(at, noun.first - at);
    return gap.find_first_not_of(' ') == std::string_view::npos;
  });
}

}  // namespace ks::answer::internal
