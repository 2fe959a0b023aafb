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
#include "answer/reader_standings.h"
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

namespace {

// The two figures of one row a question names and the rows they stand on, worked out before
// the reading changes.
struct TwoColumnsNamed {
  std::vector<const VColumn*> figures;  // in the order said
  std::vector<size_t> said_at;          // where each is first said
  std::optional<RowByNumber> by_number;
  bool one_row = false;
};

// The two number columns the question names over the one row it picks (by a key number said
// after its column, or by its conditions), or over the rows it keeps where both build up over
// rows; nullopt when there are not two, or the rows are not surely those.
// The two number columns the question names, where it names two, the key that picks a row by a
// number said after it (`by_number`) aside; nullopt otherwise.
std::optional<TwoColumnsNamed> TwoColumnsSaid(const Road& road, const VTable& table,
                                              const std::vector<Hit>& hits,
                                              const std::optional<RowByNumber>& by_number) {
  TwoColumnsNamed named{
      .figures = FiguresNamed(road.out.choices, table, hits, by_number ? by_number->key : nullptr),
      .by_number = by_number};
  if (named.figures.size() != 2) return std::nullopt;
  for (const VColumn* figure : named.figures) {
    const auto hit = std::find_if(hits.begin(), hits.end(), [&](const Hit& h) {
      return EqualFold(h.term->col->name, figure->name);
    });
    named.said_at.push_back(hit->a);
  }
  return named;
}

std::optional<TwoColumnsNamed> TwoColumnsOfRow(const Road& road, const VTable& table,
                                               const std::vector<Hit>& hits) {
  std::optional<RowByNumber> by_number = RowPickedByNumber(road, table, hits);
  // A number already read as the key's condition picks the row as a condition.
  if (by_number && Conditioned(road.out.choices, *by_number->key)) by_number.reset();
  std::optional<TwoColumnsNamed> said = TwoColumnsSaid(road, table, hits, by_number);
  if (!said) return std::nullopt;
  TwoColumnsNamed& named = *said;
  const Choices& choices = road.out.choices;
  const bool by_cell = !by_number && PicksOneRow(choices, table);
  const bool user_filters = std::any_of(choices.filters.begin(), choices.filters.end(),
                                        [](const Filter& filter) { return filter.from == "user"; });
  const bool over_rows = !by_number && !by_cell && BuildsUpOverRows(*named.figures[0]) &&
                         BuildsUpOverRows(*named.figures[1]);
  // A key number said beside filters of the question's own would pick among rows they keep.
  if (!(by_number && !user_filters) && !by_cell && !over_rows) return std::nullopt;
  named.one_row = by_number || by_cell;
  return said;
}

// Sets the reading to the two figures of the named columns, the row kept by its key number
// where one picked it.
void ChooseTwoColumns(Road& road, const VTable& table, const TwoColumnsNamed& named) {
  Choices& choices = road.out.choices;
  if (named.by_number) {
    choices.filters.push_back(Filter{.column = named.by_number->key->name,
                                     .op = "=",
                                     .values = {named.by_number->value},
                                     .from = "user"});
    road.Take(named.by_number->start, named.by_number->end);
  }
  choices.measures = {FigureOf(*named.figures[0], table, named.one_row),
                      FigureOf(*named.figures[1], table, named.one_row)};
  choices.groupings.clear();
  choices.sort.reset();
  choices.top.reset();
  road.out.wants_rank = false;
}

// The way a yes or no sets the first figure named against the second ("did they have more wins
// than losses", "was the home attendance higher than the away attendance"): `fewer` for "fewer",
// "less", "lower", "smaller", with the bytes of the word; nullopt unless the question opens
// with its verb, says one way word before "than" and names the first figure before "than" and
// the second after it. An "or" leaves the way open ("more or fewer").
std::optional<Direction> WayOfColumnsAsked(const Road& road, const TwoColumnsNamed& named) {
  static const RE2 kAsked(
      R"(^\s*(?:(?:in|at|on|for|during)\b[^,]*,\s*)?(?:did|does|do|is|was|were|are|has|had)\b)");
  static const RE2 kWay(R"(\b(more|higher|larger|bigger|greater|fewer|less|lower|smaller)\b)");
  static const RE2 kFewer(R"(^(?:fewer|less|lower|smaller)$)");
  static const RE2 kOr(R"(\bor\b)");
  static const RE2 kThan(R"(\b(than)\b)");
  re2::StringPiece than;
  if (!RE2::PartialMatch(road.lowered, kAsked) || RE2::PartialMatch(road.lowered, kOr) ||
      !RE2::PartialMatch(road.lowered, kThan, &than)) {
    return std::nullopt;
  }
  const size_t than_at = road.OffsetOf(than);
  if (named.said_at[0] >= than_at || named.said_at[1] <= than_at) return std::nullopt;
  std::optional<Direction> found;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWay, &word)) {
    const size_t start = road.OffsetOf(word);
    if (found || start > than_at) return std::nullopt;
    found = Direction{
        .fewer = RE2::FullMatch(word, kFewer), .start = start, .end = start + word.size()};
  }
  return found;
}

// Reads the yes or no WayOfColumnsAsked finds as the two figures of the row set against each
// other, the first named above the second (below for "fewer"); left as read otherwise.
void ReadYesOrNoOfTwoColumns(Road& road, const VTable& table, const TwoColumnsNamed& named) {
  const std::optional<Direction> way = WayOfColumnsAsked(road, named);
  if (!way) return;
  ChooseTwoColumns(road, table, named);
  Choices& choices = road.out.choices;
  choices.top = Top{.n = 1, .asc = way->fewer, .from = "user"};
  choices.output = "yes_no";
  choices.output_from = "user";
  if (road.Free(way->start, way->end)) road.Take(way->start, way->end);
  TakeGapWords(road);
  road.out.hints.push_back(StrCat("whether the ", named.figures[0]->name, " stands ",
                                  way->fewer ? "below" : "above", " the ", named.figures[1]->name,
                                  " is asked"));
}

// "The difference between the highest and the lowest attendance", "between the largest wind and
// the smallest wind": the largest figure of the rows kept less the smallest, of the
// one number column the question names. Only where both extremes are said, one each way, each
// right before the figure's name (the first may stand before "and" instead), and nothing but
// conditions and that figure was read: "the highest ranked and the lowest ranked team's points"
// is left as read. False, nothing changed, otherwise.
bool ReadGapOfExtremes(Road& road, const VTable& table, const std::vector<Hit>& accepted) {
  static const RE2 kExtremes(
      R"(\bdifference\s+between\s+(?:the\s+)?(highest|largest|biggest|greatest|maximum|)"
      R"(lowest|smallest|least|minimum)\b.*?\band\s+(?:the\s+)?(highest|largest|biggest|)"
      R"(greatest|maximum|lowest|smallest|least|minimum)\b)");
  static const RE2 kSmallest(R"(^(?:lowest|smallest|least|minimum)$)");
  re2::StringPiece first, second;
  if (!RE2::PartialMatch(road.lowered, kExtremes, &first, &second)) return false;
  const bool first_smallest = RE2::FullMatch(first, kSmallest);
  if (first_smallest == RE2::FullMatch(second, kSmallest)) return false;
  const size_t first_at = road.OffsetOf(first);
  const size_t second_at = road.OffsetOf(second);
  const bool first_free = road.Free(first_at, first_at + first.size());
  const bool second_free = road.Free(second_at, second_at + second.size());
  // One extreme may have been read already as the figure's own ("the lowest price" is the
  // smallest single price): the one figure read is then that extreme.
  const auto read_as = [&](bool smallest) {
    const std::vector<Measure>& measures = road.out.choices.measures;
    return measures.size() == 1 && measures.front().agg == (smallest ? "min" : "max");
  };
  if ((!first_free && !second_free) || (!first_free && !read_as(first_smallest)) ||
      (!second_free && !read_as(!first_smallest))) {
    return false;
  }
  const Parsed& out = road.out;
  Choices& choices = road.out.choices;
  if (choices.measures.empty() || choices.measures.size() > 2 || !choices.groupings.empty() ||
      !choices.columns.empty() || choices.compare || choices.top || choices.sort ||
      choices.having || choices.row_place || !choices.share_of.empty() || !choices.chart.empty() ||
      !out.shortcut.empty() || out.wants_share || out.wants_change || out.wants_trend ||
      out.wants_list) {
    return false;
  }
  const VColumn* figure = table.Column(choices.measures.front().column);
  if (figure == nullptr || figure->kind != "number" || figure->role == "id" ||
      YearNumber(*figure)) {
    return false;
  }
  for (const Measure& measure : choices.measures) {
    if (!EqualFold(measure.column, figure->name) || measure.measure_id != 0 ||
        !measure.per.empty() || !measure.over.empty()) {
      return false;
    }
  }
  // The word after each extreme names the figure (or, after the first, is "and").
  static const RE2 kNextWord(R"(^\s+([a-z0-9]+))");
  const std::vector<Hit> hits = NumberColumnHits(road, table, accepted);
  // Where the figure is said after the second extreme, on success.
  size_t named_again_at = std::string::npos;
  const auto names_figure = [&](re2::StringPiece said, bool may_join) {
    re2::StringPiece next;
    const size_t end = road.OffsetOf(said) + said.size();
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kNextWord, &next)) {
      return false;
    }
    if (may_join && next == "and") return true;
    const size_t at = road.OffsetOf(next);
    named_again_at = at;
    return std::any_of(hits.begin(), hits.end(), [&](const Hit& hit) {
      return hit.a == at && EqualFold(hit.term->col->name, figure->name);
    });
  };
  if (!names_figure(first, true) || !names_figure(second, false)) return false;
  // "The highest wind and the lowest wind" names the figure once for each side.
  if (road.column_named_twice && road.column_named_twice_at == named_again_at) {
    road.column_named_twice = false;
  }
  const auto extreme = [&](bool smallest) {
    Measure measure{.column = figure->name, .agg = smallest ? "min" : "max", .from = "user"};
    measure.name = UpperFirst(DefaultMeasureName(measure, table));
    return measure;
  };
  choices.measures = {extreme(first_smallest), extreme(!first_smallest)};
  if (first_free) road.Take(first_at, first_at + first.size());
  if (second_free) road.Take(second_at, second_at + second.size());
  road.out.wants_rank = false;
  ShowAsGap(choices, GapAsked::kDifference);
  TakeGapWords(road);
  road.out.hints.push_back(
      StrCat("the largest and the smallest ", figure->name, " are set against each other"));
  return true;
}

}  // namespace

void ReadGapOfTwoColumns(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  if (table == nullptr || ReadGapOfExtremes(road, *table, accepted) || !PlainReading(road)) {
    return;
  }
  const std::vector<Hit> hits = NumberColumnHits(road, *table, accepted);
  const std::optional<TwoColumnsNamed> named = TwoColumnsOfRow(road, *table, hits);
  if (!named) return;
  const std::vector<const VColumn*>& figures = named->figures;
  const GapAsked asked =
      YearsBetweenAsked(road, figures) ? GapAsked::kDifference : AsksForGap(road);
  if (asked == GapAsked::kNone) {
    ReadYesOrNoOfTwoColumns(road, *table, *named);
    return;
  }
  ChooseTwoColumns(road, *table, *named);
  ShowAsGap(road.out.choices, asked);
  TakeGapWords(road);
  road.out.hints.push_back(StrCat("the ", figures[0]->name, " and the ", figures[1]->name,
                                  " are set against each other"));
}

bool FigureRankedByFigureAgainst(const Road& road, const VTable* table,
                                 const std::vector<Hit>& accepted) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.output != "ranking" || choices.groupings.size() != 1 ||
      choices.measures.size() != 1) {
    return false;
  }
  const std::optional<TwoColumnsNamed> named =
      TwoColumnsSaid(road, *table, NumberColumnHits(road, *table, accepted), std::nullopt);
  if (!named || !WayOfColumnsAsked(road, *named)) return false;
  const auto either = [&](const std::string& column) {
    return EqualFold(column, named->figures[0]->name) || EqualFold(column, named->figures[1]->name);
  };
  return either(choices.groupings.front().column) && either(choices.measures.front().column);
}

}  // namespace ks::answer::internal
