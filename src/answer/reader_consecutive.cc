// The longest run of rows in a row: "how many consecutive years did X play for Y", "how many
// games in a row did they win", "the most consecutive wins", "the longest losing streak". The words
// of the run are taken before anything else is read, so that the rest reads as the plain count it
// would be without them; at the end that count becomes the longest run of the rows it keeps, one
// apart in the column that orders them. Years and seasons follow a table with one row for each year
// from its first to its last; weeks a column numbering the weeks; times, wins, games and matches
// the one column numbering every row, by year or in sequence; a loaded file's number columns, which
// carry no samples, number the rows where they hold as many different whole numbers as rows, from
// the least to the most with none missing. Only where the count kept its rows by a condition of the
// question's own and chose nothing else, and for wins not by the side played against (its rows are
// games, won or not); otherwise the question is left unanswered.
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The words of a run said in a question, and the unit it counts.
struct RunSaid {
  re2::StringPiece words;  // "consecutive", "in a row", "the most consecutive"
  re2::StringPiece unit;   // "years", "wins", ...
  // Said as the longest run ("the most consecutive wins", "the highest number of straight
  // seasons") rather than asked with "how many".
  bool extreme = false;
  // What the run counts: the unit, or "wins" and "losses" for a streak said by its verb ("the
  // longest winning streak").
  std::string_view counted;
};

// The rows a streak's word keeps, as the unit counted: "win" and "winning" are wins, "loss" and
// "losing" losses.
std::string_view StreakCounted(re2::StringPiece word) {
  return word.starts_with("win") ? "wins" : "losses";
}

// "How many consecutive years", "how many straight seasons", "how many times in a row", "the
// most consecutive wins", "the highest number of consecutive seasons"; none when not said.
std::optional<RunSaid> RunSaidIn(std::string_view lowered) {
  static const RE2 kHowMany(
      R"(\bhow\s+many\s+(?:(consecutive|straight)\s+(years|seasons|times|wins|losses|games|)"
      R"(matches|weeks)|(years|seasons|times|wins|losses|games|matches|weeks)\s+(in\s+a\s+row))\b)");
  static const RE2 kExtreme(
      R"(\b((?:the\s+)?(?:most|(?:highest|greatest|largest)\s+number\s+of)\s+)"
      R"((?:consecutive|straight))\s+(years|seasons|times|wins|losses|games|matches|weeks)\b)");
  // "The longest winning streak", "the longest losing run": the longest run of the rows the
  // streak keeps, which the readers of results read with its noun as wins or losses.
  static const RE2 kStreak(
      R"(\b((?:the\s+)?(?:longest|biggest)\s+(?:consecutive\s+)?)(win|winning|loss|losing)\s+)"
      R"((?:streak|run)\b)");
  const re2::StringPiece text(lowered.data(), lowered.size());
  re2::StringPiece run, unit, unit_before, in_a_row;
  if (RE2::PartialMatch(text, kHowMany, &run, &unit, &unit_before, &in_a_row)) {
    const re2::StringPiece counted = unit.empty() ? unit_before : unit;
    return RunSaid{.words = run.empty() ? in_a_row : run,
                   .unit = counted,
                   .counted = std::string_view(counted.data(), counted.size())};
  }
  if (RE2::PartialMatch(text, kExtreme, &run, &unit)) {
    return RunSaid{.words = run,
                   .unit = unit,
                   .extreme = true,
                   .counted = std::string_view(unit.data(), unit.size())};
  }
  if (RE2::PartialMatch(text, kStreak, &run, &unit)) {
    return RunSaid{.words = run, .unit = unit, .extreme = true, .counted = StreakCounted(unit)};
  }
  return std::nullopt;
}

// True when the samples are every year from the first to the last, each once: a year missing
// from the table (an event held every other year) would leave "consecutive" unclear.
bool EveryYearOnce(const std::vector<std::string>& samples, int64_t rows) {
  if (static_cast<int64_t>(samples.size()) != rows) return false;
  std::set<int64_t> years;
  for (const std::string& sample : samples) {
    int64_t year = 0;
    if (!absl::SimpleAtoi(sample, &year)) return false;
    years.insert(year);
  }
  return static_cast<int64_t>(years.size()) == rows && *years.rbegin() - *years.begin() + 1 == rows;
}

// True when a column that was not sampled still shows a whole number on each row, each once,
// from the first to the last with none missing: as many different values as rows, and its least
// and most values that many apart. A loaded file's number columns carry these in place of
// samples.
bool RangeNumbersEachRow(const VTable& table, const VColumn& column) {
  if (!column.samples.empty() || column.distinct != table.rows || !column.least || !column.most ||
      column.db_type.find("INT") == std::string::npos) {
    return false;
  }
  return *column.most - *column.least + 1 == static_cast<double>(table.rows);
}

// True when the column numbers the table's rows: a whole number on every row, each once, from
// the first to the last with none missing.
bool NumbersEachRow(const VTable& table, const VColumn& column) {
  return !column.hidden && !column.personal && column.kind == "number" && !column.text_number &&
         table.rows > 0 && column.filled == table.rows &&
         (EveryYearOnce(column.samples, table.rows) || RangeNumbersEachRow(table, column));
}

// True when the column's values are years: its samples, or where it has none its least and most
// values.
bool HoldsYears(const VColumn& column) {
  if (!column.samples.empty()) return SamplesAreYears(column.samples);
  return column.least && column.most &&
         SamplesAreYears({absl::StrCat(*column.least), absl::StrCat(*column.most)});
}

// The table's one column numbering its rows by year: every year from the first to the last, each
// on its own row. Null when none or several do.
const VColumn* YearOfEachRow(const VTable& table) {
  const VColumn* found = OnlyColumnWhere(table, [](const VColumn& column) {
    return !column.hidden && !column.personal && column.kind == "number" && YearNumber(column);
  });
  if (found == nullptr || !HoldsYears(*found) || !NumbersEachRow(table, *found)) {
    return nullptr;
  }
  return found;
}

// True when the column's name says it ranks the rows ("Rank", "Pos", "Place"): a standing, not
// an order in time, so no run follows it.
bool RanksRows(const VColumn& column) {
  static const RE2 kRank(R"((?i)\b(?:rank|ranking|pos|position|place|seed)\b)");
  return RE2::PartialMatch(column.name, kRank);
}

// The table's one column numbering its rows in sequence rather than by year ("Week", "Game",
// "#"), named for weeks when `weeks`. Null when none or several do.
const VColumn* SequenceOfEachRow(const VTable& table, bool weeks) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return !YearNumber(column) && !HoldsYears(column) && !RanksRows(column) &&
           NumbersEachRow(table, column) &&
           (!weeks || absl::StrContains(absl::AsciiStrToLower(column.name), "week"));
  });
}

// The table's one date column, with a different date on every row: the rows in its order are
// the games one after another ("W, W, L" of a season's schedule), each next to the one before.
// Null when none or several are.
const VColumn* DateOfEachRow(const VTable& table) {
  const VColumn* found = OnlyColumnWhere(table, [](const VColumn& column) {
    return !column.hidden && !column.personal && column.kind == "date";
  });
  if (found == nullptr || table.rows <= 0 || found->filled != table.rows ||
      found->distinct != table.rows) {
    return nullptr;
  }
  return found;
}

// The column the run follows for its unit: years and seasons follow the year of each row, weeks a
// column numbering the weeks, games and matches one numbering the rows in sequence, and times or
// wins the one column numbering the rows, by year or in sequence; games, matches, times and wins
// with no such column the one date of each row. Null when the table has no such column, or
// several.
const VColumn* RunOrder(const VTable& table, std::string_view unit) {
  if (unit == "years" || unit == "seasons") return YearOfEachRow(table);
  if (unit == "weeks") return SequenceOfEachRow(table, true);
  // A year holds many games or matches, but one time or win of a yearly event.
  if (unit == "games" || unit == "matches") {
    const VColumn* sequence = SequenceOfEachRow(table, false);
    return sequence != nullptr ? sequence : DateOfEachRow(table);
  }
  const VColumn* year = YearOfEachRow(table);
  const VColumn* sequence = SequenceOfEachRow(table, false);
  if (year != nullptr && sequence != nullptr) return nullptr;
  if (year == nullptr && sequence == nullptr) return DateOfEachRow(table);
  return year != nullptr ? year : sequence;
}

// True when the longest run is asked as the number of games in it ("how many games were in the
// longest winning streak"): the one count of the rows, or of the different values of the column
// `order` that numbers them, is then the run's length.
bool CountOfGamesInStreak(const Road& road, const VColumn& order) {
  static const RE2 kGamesIn(
      R"(^\s*how\s+many\s+(?:games|matches|wins|losses)\s+(?:(?:were|was|are|is)\s+)?)"
      R"((?:in|during)\s+(?:the|their|its|his|her|our)?\s*(?:longest|biggest)\b)");
  const std::vector<Measure>& measures = road.out.choices.measures;
  if (measures.size() != 1 || !measures.front().per.empty() || !measures.front().over.empty()) {
    return false;
  }
  const Measure& counted = measures.front();
  const bool rows = counted.agg == "count" && counted.column == "*";
  const bool numbered = counted.agg == "count_distinct" && counted.column == order.name;
  return (rows || numbered) && RE2::PartialMatch(road.lowered, kGamesIn);
}

// True when the reading is a count of the rows (or of their years) kept by at least one
// condition of the question's own, and chose nothing else; for the longest run said with no
// "how many" (`extreme`), no figure at all.
bool CountOfKeptRows(const Road& road, const VColumn& year, bool extreme) {
  const Choices& choices = road.out.choices;
  // The most of a longest run is the run itself, not a ranking.
  if (!choices.groupings.empty() || (road.out.wants_rank && !extreme) ||
      !OnlyConditionsChosen(road)) {
    return false;
  }
  if (extreme) {
    return (choices.measures.empty() || CountOfGamesInStreak(road, year)) &&
           std::any_of(choices.filters.begin(), choices.filters.end(),
                       [](const Filter& filter) { return filter.from == "user"; });
  }
  if (choices.measures.size() != 1) return false;
  const Measure& counted = choices.measures.front();
  const bool rows = counted.agg == "count" && counted.column == "*";
  const bool years = counted.agg == "count_distinct" && counted.column == year.name;
  if ((!rows && !years) || !counted.per.empty() || !counted.over.empty()) return false;
  for (const Filter& filter : choices.filters) {
    if (filter.from == "user") return true;
  }
  return false;
}

// True when a condition keeps the rows to the other side of a game ("Opponent = Rovers"): the
// rows kept are the games against it, won or not, so no run of wins follows from them.
bool KeptToOpponent(const Road& road, const VTable& table) {
  return std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(),
                     [&](const Filter& filter) {
                       const VColumn* column = table.Column(filter.column);
                       return column != nullptr && OpponentColumn(*column);
                     });
}

}  // namespace

void DropRunUnit(const Road& road, std::vector<Hit>& accepted) {
  const std::optional<RunSaid> said = RunSaidIn(road.lowered);
  if (!said) return;
  // "How many years" reads as the count of the rows' years; any other unit would read as a
  // column of its name ("seasons" as Season), so it is left to the run.
  if (said->unit == "years" && !said->extreme) return;
  const ByteSpan span = road.SpanOf(said->unit);
  std::erase_if(accepted, [&](const Hit& hit) { return hit.a < span.end && hit.b > span.start; });
}

void TakeRunWords(Road& road) {
  const std::optional<RunSaid> said = RunSaidIn(road.lowered);
  if (!said) return;
  const ByteSpan span = road.SpanOf(said->words);
  const ByteSpan unit_span = road.SpanOf(said->unit);
  // Any unit but years is taken with the run, so that the rest reads as the count of the rows;
  // the longest run said with no "how many" has no count of years to read either. Wins are left
  // to the readers of game results first (TakeRunUnitLeft).
  const bool take_unit = (said->counted != "years" || said->extreme) && said->counted != "wins" &&
                         said->counted != "losses";
  if (!road.Free(span.start, span.end) ||
      (take_unit && !road.Free(unit_span.start, unit_span.end))) {
    return;
  }
  road.Take(span.start, span.end);
  if (take_unit) road.Take(unit_span.start, unit_span.end);
  road.run_unread = true;
}

void TakeRunUnitLeft(Road& road) {
  const std::optional<RunSaid> said = RunSaidIn(road.lowered);
  // No column of results read the wins: the rows the conditions keep are the wins ("how many
  // consecutive wins did Hull FC have" over the champion of each year).
  if (road.run_unread && said && said->counted == "wins") road.TakeIfFree(said->unit);
}

void ReadLongestRun(Road& road, const VTable* table) {
  if (!road.run_unread || table == nullptr) return;
  const std::optional<RunSaid> said = RunSaidIn(road.lowered);
  if (!said) return;
  const std::string_view counted = said->counted;
  const VColumn* year = RunOrder(*table, counted);
  if (year == nullptr || !CountOfKeptRows(road, *year, said->extreme) ||
      ((counted == "wins" || counted == "losses") && KeptToOpponent(road, *table))) {
    return;
  }
  Choices& choices = road.out.choices;
  choices.measures = {
      Measure{.name = StrCat(counted, " in a row"), .column = "*", .agg = "count", .from = "user"}};
  choices.sort = Sort{.column = year->name, .from = "user"};
  choices.output = "longest_run";
  choices.output_from = "user";
  road.run_unread = false;
  if (said->extreme) road.out.wants_rank = false;
  road.out.hints.push_back(
      year->kind == "date"
          ? StrCat("the longest run of rows kept next to each other by ", year->name, " is counted")
          : StrCat("the longest run of rows kept, one ", year->name, " apart, is counted"));
}

}  // namespace ks::answer::internal
