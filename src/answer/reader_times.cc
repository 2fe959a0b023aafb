// Readings over a column of times kept as text ("1:56.42", "2:03:12").
//
// "Which swimmer has the best time", "who was the fastest runner", "what was the quickest lap":
// the best, the fastest and the quickest are the least time, the worst and the slowest the
// most. The words are read so only where the figure ranked is a column of times, or, with no
// figure read, where the table has one such column and "fastest", "quickest" or "slowest" is
// said (a speed would have been read already). Seconds kept with a bracket after each ("12.21
// (+0.7)") under a column named for times are ranked so by the speed words alone.
//
// "A time under 2:00", "took longer than 1:54", "finished in at least 3:00:00": a bound written
// as a time bounds that column in seconds, in place of the "2" a plain number bound reads. A
// bound with hours over times without, or without hours over times that all have them, is
// left unsure: "3:00:00" over relay times is more likely "3:00.00", "2:10" over marathon times
// "2:10:00".
#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/text_duration_forms.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool TimesColumn(const VColumn& column) {
  return column.kind == "number" && !column.hidden &&
         IsDurationUnit(column.text_number.value_or(""));
}

// The table's one visible column of times; null when none or several.
const VColumn* OneTimesColumn(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) { return TimesColumn(column); });
}

// The column of times the speed words rank by: the one column of times, else the one column of
// bracketed seconds; null when none or several.
const VColumn* OneRankedTimesColumn(const VTable& table) {
  if (const VColumn* times = OneTimesColumn(table)) return times;
  if (std::any_of(table.Columns().begin(), table.Columns().end(),
                  [](const VColumn& column) { return TimesColumn(column); })) {
    return nullptr;
  }
  return OnlyColumnWhere(table, BracketedSecondsColumn);
}

// True when any visible column of the table holds times: most tables have none, and then no
// question is looked at.
bool HasTimesColumn(const VTable* table) {
  if (table == nullptr) return false;
  for (const VColumn& column : table->Columns()) {
    if (TimesColumn(column)) return true;
  }
  return false;
}

// The aggregate that keeps an extreme: a default total of one row each, or an extreme already.
bool KeepsAnExtreme(std::string_view agg) { return agg == "sum" || agg == "min" || agg == "max"; }

// The comparison of a bound on a time, as a filter's operator: "faster", "under" and "within" a
// time keep the lesser times.
std::string_view TimeBoundOperator(std::string_view said) {
  if (said.starts_with("at least")) return ">=";
  if (said.starts_with("at most") || said.starts_with("within")) return "<=";
  if (said.starts_with("slower") || said.starts_with("longer") || said.starts_with("more") ||
      said.starts_with("over") || said.starts_with("above")) {
    return ">";
  }
  return "<";
}

// Whole seconds as a whole number, as a bound said in digits is kept.
nlohmann::json SecondsValue(double seconds) {
  if (seconds == std::floor(seconds)) return static_cast<int64_t>(seconds);
  return seconds;
}

// True when a condition read on a column of times compares it with a bare number, one said
// with no unit of time.
bool BoundOnTimesByNumber(const Road& road, const VTable& table) {
  const auto in_unit = [&](const Filter& filter, const nlohmann::json& value) {
    return std::ranges::find(road.time_bounds_in_units,
                             std::pair{filter.column, value.get<double>()}) !=
           road.time_bounds_in_units.end();
  };
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr || !TimesColumn(*column)) continue;
    for (const nlohmann::json& value : filter.values) {
      if (value.is_number() && !in_unit(filter, value)) return true;
    }
  }
  return false;
}

// True when the reading uses a column of times anywhere.
bool UsesTimesColumn(const Choices& choices, const VTable& table) {
  const auto times = [&](const std::string& name) {
    const VColumn* column = table.Column(name);
    return column != nullptr && TimesColumn(*column);
  };
  for (const Measure& measure : choices.measures) {
    if (times(measure.column)) return true;
  }
  for (const Filter& filter : choices.filters) {
    if (times(filter.column)) return true;
  }
  for (const Grouping& grouping : choices.groupings) {
    if (times(grouping.column)) return true;
  }
  return false;
}

// True when "time" is said of occasions ("how many times", "the last time"): then the column of
// times read from the word is not surely what is asked.
bool OccasionsSaid(const Road& road) {
  static const RE2 kOccasions(
      R"(\b(?:how\s+many\s+times|number\s+of\s+times|(?:first|last|only|next|previous)\s+time)\b)");
  return RE2::PartialMatch(road.lowered, kOccasions);
}

// Drops a bound already read on `column` from the leading number of the time alone ("2" of
// "under 2:00"), and its hint; true when there was one.
bool DropBoundOnLeadingNumber(Choices& choices, std::vector<std::string>& hints,
                              const VColumn& column, double lead) {
  const auto misread = [&](const Filter& filter) {
    return filter.column == column.name && filter.values.size() == 1 &&
           filter.values.front().is_number() && filter.values.front().get<double>() == lead;
  };
  const auto before = choices.filters.size();
  std::erase_if(choices.filters, misread);
  if (choices.filters.size() == before) return false;
  const std::string said = StrCat("” is a condition on ", column.name);
  std::erase_if(hints, [&](const std::string& hint) { return hint.ends_with(said); });
  return true;
}

// "How long did the fastest swimmer take": the time asked is the extreme itself, not who.
void TakeHowLongOfExtreme(Road& road) {
  static const RE2 kHowLong(R"(^\s*(how\s+long)\s+(?:did|does|do|would)\b)");
  static const RE2 kTake(R"(\b(take|takes|took)\b)");
  re2::StringPiece how_long, take;
  if (!RE2::PartialMatch(road.lowered, kHowLong, &how_long) ||
      !RE2::PartialMatch(road.lowered, kTake, &take)) {
    return;
  }
  const size_t how_at = road.OffsetOf(how_long);
  const size_t take_at = road.OffsetOf(take);
  if (!road.Free(how_at, how_at + how_long.size()) || !road.Free(take_at, take_at + take.size())) {
    return;
  }
  Choices& choices = road.out.choices;
  choices.groupings.clear();
  choices.top.reset();
  choices.output = "number";
  road.Take(how_at, how_at + how_long.size());
  road.Take(take_at, take_at + take.size());
}

}  // namespace

// The leading number of "12.21 (+0.7)" is the time; the bracket (the wind of a sprint) says
// something of it. Bounds said as plain numbers are left to the bounds read elsewhere.
bool BracketedSecondsColumn(const VColumn& column) {
  static const RE2 kTimeName(R"(\b(?:time|times)\b)");
  return column.kind == "number" && !column.hidden && column.text_number.has_value() &&
         column.text_number->empty() && column.text_number_bracketed &&
         RE2::PartialMatch(Words(column.name), kTimeName);
}

void ReadRankedTimes(Road& road, const VTable* table) {
  static const RE2 kRankWord(R"(\b(best|worst|fastest|quickest|slowest)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() > 1 || choices.compare) return;
  const bool bracketed_seconds = !HasTimesColumn(table) && OneRankedTimesColumn(*table) != nullptr;
  if (!HasTimesColumn(table) && !bracketed_seconds) return;
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kRankWord, &word)) return;
  const size_t word_at = road.OffsetOf(word);
  const bool free = road.Free(word_at, word_at + word.size());
  const bool least = word == "best" || word == "fastest" || word == "quickest";
  // "Best" and "worst" of bracketed seconds may be of the bracket's figure too.
  if (bracketed_seconds && (word == "best" || word == "worst")) return;
  const VColumn* times = nullptr;
  if (choices.measures.size() == 1) {
    times = table->Column(choices.measures.front().column);
    if (times == nullptr || !(TimesColumn(*times) || BracketedSecondsColumn(*times)) ||
        !KeepsAnExtreme(choices.measures.front().agg)) {
      return;
    }
  } else {
    // Unread, "best" may rank by anything; the speed words say time.
    if (!free || word == "best" || word == "worst") return;
    times = OneRankedTimesColumn(*table);
    if (times == nullptr) return;
    choices.measures.push_back({.column = times->name, .from = "user"});
  }
  Measure& measure = choices.measures.front();
  measure.agg = least ? "min" : "max";
  if (!choices.groupings.empty()) {
    if (!choices.top) choices.top = Top{.n = 1, .from = "user"};
    choices.top->asc = least;
  } else if (choices.top) {
    choices.top->asc = least;
  }
  if (free) road.Take(word_at, word_at + word.size());
  TakeHowLongOfExtreme(road);
  road.out.hints.push_back(StrCat("“", std::string_view(word.data(), word.size()), "” is the ",
                                  least ? "least " : "most ", times->name));
}

void TakeRunningOfTimes(Road& road, const std::vector<Hit>& accepted) {
  // "Run time", "running time" and "playing time" say the time a title or race lasts: over a
  // column of times called "Time" the word before it only says which time that is.
  static const RE2 kRunning(R"(\b(run|running|playing)\s+time\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece said;
  while (RE2::FindAndConsume(&rest, kRunning, &said)) {
    const size_t at = road.OffsetOf(said);
    const size_t time_at = road.lowered.find("time", at + said.size());
    const bool names_times = std::any_of(accepted.begin(), accepted.end(), [&](const Hit& hit) {
      return hit.a == time_at && hit.term->col != nullptr && TimesColumn(*hit.term->col) &&
             hit.term->words == "time";
    });
    if (names_times && road.Free(at, at + said.size())) road.Take(at, at + said.size());
  }
}

void ReadTimeBounds(Road& road, const VTable* table) {
  static const RE2 kBound(
      R"(\b(?:(took|take|takes|taking|finished|finish|completed|ran|swam)\s+(?:in\s+)?)?)"
      R"((faster\s+than|quicker\s+than|shorter\s+than|slower\s+than|longer\s+than|more\s+than|)"
      R"(less\s+than|under|below|over|above|at\s+least|at\s+most|within)\s+)"
      R"((\d{1,3}:[0-5]\d(?::[0-5]\d)?(?:\.\d+)?)(?:[^\d:.]|$))");
  if (!HasTimesColumn(table)) return;
  if (OccasionsSaid(road) && UsesTimesColumn(road.out.choices, *table)) road.times_unsure = true;
  re2::StringPiece verb, comparison, literal;
  if (!RE2::PartialMatch(road.lowered, kBound, &verb, &comparison, &literal)) {
    if (BoundOnTimesByNumber(road, *table)) road.times_unsure = true;
    return;
  }
  const std::optional<double> seconds =
      TimeSeconds(std::string_view(literal.data(), literal.size()));
  if (!seconds) return;
  Choices& choices = road.out.choices;
  const VColumn* times = nullptr;
  for (const Filter& filter : choices.filters) {
    const VColumn* column = table->Column(filter.column);
    if (column != nullptr && TimesColumn(*column)) times = column;
  }
  if (times == nullptr) times = OneTimesColumn(*table);
  if (times == nullptr) return;
  const auto parts = static_cast<int>(std::count(literal.begin(), literal.end(), ':')) + 1;
  if (!TimeFitsUnit(parts, times->text_number.value_or(""))) {
    road.times_unsure = true;
    return;
  }
  const size_t start = road.OffsetOf(verb.empty() ? comparison : verb);
  const size_t end = road.OffsetOf(literal) + literal.size();
  const double lead = std::stod(std::string(literal.data(), literal.find(':')));
  // Words read already are only those of the bound misread from the leading number.
  if (!DropBoundOnLeadingNumber(choices, road.out.hints, *times, lead) && !road.Free(start, end)) {
    return;
  }
  choices.filters.push_back(
      {.column = times->name,
       .op = std::string(TimeBoundOperator(std::string_view(comparison.data(), comparison.size()))),
       .values = {SecondsValue(*seconds)},
       .from = "user"});
  road.Take(start, end);
  road.out.hints.push_back(StrCat("“", std::string_view(literal.data(), literal.size()), "” is ",
                                  *seconds, " seconds of ", times->name));
}

}  // namespace ks::answer::internal
