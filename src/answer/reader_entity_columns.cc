// A wide table keeps a row per date or year and one number column per thing of one kind
// ("Date, New York, San Francisco, Austin" of city-temperature.csv, "Month, Apples, Oranges,
// Pears" of fruit-sales.csv), every column holding the one figure the table is named for. "The
// median temperature in Austin" then names the figure by the table's word and the column by its
// thing: the aggregation said before the table's words takes the column. Only where every number
// column names a thing (a known place, or a name that is no figure word and no other column's
// cell), so that an ordinary table of sales, cost and profit is left as it was read. A
// temperature word ranks periods ("which month was warmest in Austin") only over temperatures,
// and temperatures left summed over many days are doubted: no one adds them up.
//
// Which of the columns is highest on average is not read: the choices hold one figure of one
// column a row, not a figure per column to rank.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/calendar.h"
#include "answer/check.h"
#include "answer/place_names.h"
#include "answer/quantity_names.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr size_t kFewestThings = 3;
constexpr size_t kShortestName = 3;

// Words that name a figure, or a series of one (actual, forecast), never a thing figures are
// kept for.
bool IsFigureWord(std::string_view word) {
  static const std::vector<std::string_view> kWords = {
      "active",    "actual",        "adj",         "age",      "amount",   "area",
      "assets",    "avg",           "average",     "balance",  "bonus",    "budget",
      "capacity",  "cases",         "change",      "clicks",   "close",    "code",
      "confirmed", "consumption",   "cost",        "costs",    "count",    "cpi",
      "customers", "deaths",        "debt",        "delta",    "demand",   "density",
      "depth",     "diff",          "difference",  "discount", "distance", "dividend",
      "downloads", "duration",      "energy",      "equity",   "estimate", "expense",
      "expenses",  "fee",           "fees",        "forecast", "gdp",      "growth",
      "height",    "high",          "hours",       "humidity", "id",       "impressions",
      "income",    "index",         "inflation",   "interest", "key",      "lat",
      "latitude",  "length",        "level",       "lng",      "load",     "lon",
      "longitude", "loss",          "losses",      "low",      "margin",   "max",
      "maximum",   "mean",          "median",      "min",      "minimum",  "minutes",
      "num",       "number",        "open",        "orders",   "output",   "pay",
      "pct",       "percent",       "percentage",  "planned",  "points",   "population",
      "power",     "precipitation", "pressure",    "price",    "prices",   "production",
      "profit",    "profits",       "projected",   "qty",      "quantity", "rain",
      "rainfall",  "rank",          "rate",        "rates",    "rating",   "ratings",
      "ratio",     "recovered",     "return",      "returns",  "revenue",  "revenues",
      "salary",    "sale",          "sales",       "score",    "scores",   "seconds",
      "sessions",  "share",         "size",        "snow",     "speed",    "spend",
      "spending",  "std",           "sum",         "supply",   "target",   "tax",
      "taxes",     "temp",          "temperature", "tests",    "time",     "total",
      "units",     "users",         "value",       "values",   "var",      "variance",
      "views",     "visitors",      "visits",      "volume",   "wage",     "wages",
      "weight",    "width",         "wind",        "yield",
  };
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

bool IsKnownPlace(std::string_view words) {
  return !PlaceCodesOf(PlaceKind::kCountry, words).empty() ||
         !PlaceCodesOf(PlaceKind::kUsState, words).empty();
}

// True when some other column of the table holds `words` as a cell: the name is then a value
// of that column, not a thing of its own.
bool CellOfOtherColumn(const VTable& table, const VColumn& column, std::string_view words) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    return &other != &column &&
           std::any_of(other.samples.begin(), other.samples.end(),
                       [&](const std::string& cell) { return EqualFold(Words(cell), words); });
  });
}

// True when the name is made of words that name no figure, no unit and no period.
bool NamesAThingByItsWords(std::string_view words) {
  if (words.size() < kShortestName || NamesAPeriod(words)) return false;
  if (std::any_of(words.begin(), words.end(),
                  [](char c) { return !(c >= 'a' && c <= 'z') && c != ' '; })) {
    return false;
  }
  for (const absl::string_view piece : absl::StrSplit(ToAbsl(words), ' ', absl::SkipEmpty())) {
    const std::string_view word(piece.data(), piece.size());
    if (IsStopWord(word) || IsFigureWord(word) || !QuantityOfUnit(word).empty()) return false;
  }
  return QuantityOfUnit(words).empty();
}

bool NamesAThing(const VTable& table, const VColumn& column) {
  if (column.kind != "number" || column.hidden || column.personal || column.role == "id") {
    return false;
  }
  const std::string words = Lower(column.words);
  if (CellOfOtherColumn(table, column, words)) return false;
  return IsKnownPlace(words) || NamesAThingByItsWords(words);
}

// The words of an aggregation this reading takes before a figure.
const RE2& AggregationWords() {
  static const RE2 kAggregation(
      R"(\b(average|avg|mean|median|highest|lowest|maximum|minimum|max|min)\b)");
  return kAggregation;
}

// True for the table's words ("city temperature"), a word of them cut short ("temp"), "daily",
// a participle of taking a reading ("recorded") and words that say nothing ("in").
bool NameWord(const std::vector<std::string>& name, std::string_view word) {
  static const std::vector<std::string_view> kReadingWords = {
      "daily", "recorded", "measured", "observed", "reported", "registered", "logged"};
  if (IsAggregationWord(word) || RE2::FullMatch(word, AggregationWords())) return false;
  if (IsStopWord(word) ||
      std::find(kReadingWords.begin(), kReadingWords.end(), word) != kReadingWords.end()) {
    return true;
  }
  constexpr size_t kShortestCut = 4;
  return std::any_of(name.begin(), name.end(), [&](const std::string& own) {
    return own == word || Singular(own) == Singular(word) ||
           (word.size() >= kShortestCut && std::string_view(own).starts_with(word));
  });
}

// True when the bytes [start, end) hold only words read and words NameWord allows; `spent` gets
// the spans of those that say something, which the reading then takes.
bool OnlyNameWordsBetween(const Road& road, const VTable& table, size_t start, size_t end,
                          std::vector<std::pair<size_t, size_t>>& spent) {
  const std::vector<std::string> name = TableNameWords(table);
  return EachFreeWordBetween(road, start, end, [&](size_t from, size_t to, std::string_view word) {
    if (!NameWord(name, word)) return false;
    if (!IsStopWord(word)) spent.emplace_back(from, to);
    return true;
  });
}

// True when a table's name or a column's says its figures are temperatures.
bool OfTemperatures(const VTable& table, const VColumn& column) {
  static const RE2 kTemperatures(R"(\btemp(?:erature)?s?\b)");
  return RE2::PartialMatch(Lower(Words(table.label)), kTemperatures) ||
         RE2::PartialMatch(Lower(Words(table.ref)), kTemperatures) ||
         RE2::PartialMatch(Lower(column.words), kTemperatures);
}

// True when the table's date holds days, each on one row.
bool OneRowADay(const Vocab& vocab, const VTable& table) {
  const VColumn* date = DefaultDate(vocab, table);
  return date != nullptr && date->kind == "date" && date->db_type == "DATE" && table.rows > 0 &&
         date->distinct == table.rows;
}

// Where the measure's column is said: its measure term, else its name's words.
size_t WhereSaid(const Road& road, const VColumn& figure) {
  for (const auto& [column, at] : road.measure_at) {
    if (column == figure.name) return at;
  }
  return road.lowered.find(Lower(figure.words));
}

// "the median daily temperature in Austin" over a table of a row a day: the days' figures are
// the rows', so the grouping by day the grain word made is no part of the reading.
bool DropsDailyGrouping(Road& road, const VTable& table, size_t start, size_t end) {
  Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || choices.top || choices.groupings.front().grain != "day" ||
      road.grain != "day" || road.grain_at < start || road.grain_end > end ||
      !OneRowADay(road.vocab, table)) {
    return false;
  }
  choices.groupings.clear();
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_trend = false;
  return true;
}

// The aggregation said before the figure, with only the table's words between; true when read.
bool ReadAggregationBefore(Road& road, const VTable& table, size_t figure_at) {
  Choices& choices = road.out.choices;
  Measure& measure = choices.measures.front();
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, AggregationWords(), &word)) {
    const size_t at = road.OffsetOf(word);
    const size_t after = at + word.size();
    std::vector<std::pair<size_t, size_t>> reading_words;
    if (at >= figure_at || !road.Free(at, after) ||
        !OnlyNameWordsBetween(road, table, after, figure_at, reading_words)) {
      continue;
    }
    const std::string agg = AggregationOf(std::string_view(word.data(), word.size()));
    const bool of_each = agg == "avg" || agg == "median";
    // Grouped, the word is the figure of each group ("which month had the highest average
    // temperature in Austin"), where the ranking said which end.
    const bool plain = choices.groupings.empty() && !choices.top;
    if (!plain && !(of_each && choices.top) && !DropsDailyGrouping(road, table, after, figure_at)) {
      return false;
    }
    road.Take(at, after);
    for (const auto& [start, end] : reading_words) road.Take(start, end);
    measure.agg = agg;
    road.out.hints.push_back(
        StrCat("“", road.question.substr(at, word.size()), "” takes ", measure.column));
    return true;
  }
  return false;
}

// "Which month was warmest in Austin": the months ranked by their average (or the figure an
// aggregation word already chose), the warmest or coldest first.
void ReadRankingSuperlative(Road& road, const VTable& table, const VColumn& figure) {
  Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || choices.top || !OfTemperatures(table, figure)) return;
  static const RE2 kSuperlative(R"(\b(hottest|warmest|coldest|coolest)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kSuperlative, &word)) return;
  const size_t at = road.OffsetOf(word);
  if (!road.Free(at, at + word.size())) return;
  const bool low = word == "coldest" || word == "coolest";
  Measure& measure = choices.measures.front();
  if (measure.agg == "sum") measure.agg = "avg";
  road.Take(at, at + word.size());
  choices.top = Top{.n = 1, .asc = low, .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.out.wants_rank = true;
  road.out.wants_trend = false;
  road.out.hints.push_back(StrCat("“", road.question.substr(at, word.size()), "” ranks by the ",
                                  low ? "lowest " : "highest ", measure.column));
}

// True when the reading sums the figure over one row at most: the rows are grouped by their
// day, one row a day, or the period is one day.
bool SumsOneRow(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (choices.groupings.size() == 1) {
    return choices.groupings.front().grain == "day" && OneRowADay(road.vocab, table);
  }
  return choices.groupings.empty() && choices.period && choices.period->kind == "day";
}

}  // namespace

bool NameHoldsAFigureWord(const VColumn& column) {
  const std::string words = Lower(column.words);
  for (const absl::string_view piece : absl::StrSplit(ToAbsl(words), ' ', absl::SkipEmpty())) {
    const std::string_view word(piece.data(), piece.size());
    if (IsFigureWord(word) || !QuantityOfUnit(word).empty()) return true;
  }
  return false;
}

namespace {

// The indexes of ThingColumns, before the table is found dated: the table alone decides them.
std::vector<size_t> WorkOutThingColumns(const VTable& table) {
  std::vector<size_t> things;
  for (size_t index = 0; index < table.Columns().size(); ++index) {
    const VColumn& column = table.Columns()[index];
    if (column.kind != "number" || column.hidden || YearNumber(column)) continue;
    if (!NamesAThing(table, column)) return {};
    things.push_back(index);
  }
  if (things.size() < kFewestThings) return {};
  return things;
}

}  // namespace

std::vector<const VColumn*> ThingColumns(const Vocab& vocab, const VTable& table) {
  const std::vector<size_t>& kept =
      table.Terms().thing_columns.Get([&] { return WorkOutThingColumns(table); });
  // Whether the table is dated hangs on the vocabulary's rules too; asked only of the few
  // tables whose figures name things.
  if (kept.empty()) return {};
  const bool dated = DefaultDate(vocab, table) != nullptr ||
                     std::any_of(table.Columns().begin(), table.Columns().end(),
                                 [](const VColumn& column) { return YearNumber(column); });
  if (!dated) return {};
  std::vector<const VColumn*> things;
  things.reserve(kept.size());
  for (const size_t index : kept) things.push_back(&table.Columns()[index]);
  return things;
}

void ReadFigureOfThing(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || choices.measures.front().agg != "sum") {
    return;
  }
  const std::vector<const VColumn*> things = ThingColumns(road.vocab, *table);
  const VColumn* figure = table->Column(choices.measures.front().column);
  if (figure == nullptr || std::find(things.begin(), things.end(), figure) == things.end()) return;
  const size_t figure_at = WhereSaid(road, *figure);
  if (figure_at == std::string::npos) return;
  // The superlative first: it makes the ranking an aggregation word after it then averages.
  ReadRankingSuperlative(road, *table, *figure);
  ReadAggregationBefore(road, *table, figure_at);
  // Temperatures added up say nothing ("which month had the highest temperature in Austin").
  if (choices.measures.front().agg == "sum" && OfTemperatures(*table, *figure) &&
      !SumsOneRow(road, *table)) {
    road.summed_levels = true;
  }
}

}  // namespace ks::answer::internal
