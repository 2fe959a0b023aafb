// "What is the next date listed after 6 June 2009", "after 2009, what was the next year", "the
// previous date before 3 March 2010": the year or date asked for is the table's own time column,
// and the next one past the bound is its earliest value after it (the latest before it, for
// "previous"). "How many titles after 2009" keeps its bound as it was read: no step word is said.
// "The next champion after 2009" asks for another column on that earliest row.
#include <re2/re2.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one free step word ("next", "previous") with its bytes and its direction.
struct StepWord {
  size_t start = 0;
  size_t end = 0;
  bool forward = false;
};

std::optional<StepWord> OneFreeStep(const Road& road) {
  static const RE2 kStep(R"(\b(next|previous|preceding)\b)");
  std::optional<StepWord> found;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kStep, &word)) {
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) continue;
    if (found) return std::nullopt;  // "the next and the previous" asks for two
    found = StepWord{.start = start, .end = start + word.size(), .forward = word == "next"};
  }
  return found;
}

// True when the question bounds the time column on the side the step goes: "after X" for
// "next", "before X" for "previous". A date column is bounded by the period read, a year column
// by the one condition on it; a bound with two ends ("between") steps nowhere.
bool BoundedOnStepSide(const Road& road, const VColumn& time, bool forward) {
  static const RE2 kAfter(R"((?i)\bafter\b)");
  static const RE2 kBefore(R"((?i)\bbefore\b)");
  if (!RE2::PartialMatch(road.lowered, forward ? kAfter : kBefore)) return false;
  const Choices& choices = road.out.choices;
  if (time.kind == "date") {
    if (!choices.period || choices.period->from != "user" ||
        (!choices.date_column.empty() && !EqualFold(choices.date_column, time.name))) {
      return false;
    }
    const Period& period = *choices.period;
    if (!RE2::PartialMatch(period.phrase, forward ? kAfter : kBefore)) return false;
    return forward ? !period.start.empty() && period.end.empty()
                   : period.start.empty() && !period.end.empty();
  }
  int bounds = 0;
  bool on_side = false;
  for (const Filter& filter : choices.filters) {
    if (!EqualFold(filter.column, time.name)) continue;
    ++bounds;
    on_side = filter.from == "user" && (forward ? filter.op == ">" || filter.op == ">="
                                                : filter.op == "<" || filter.op == "<=");
  }
  return !choices.period && bounds == 1 && on_side;
}

// The bytes of the time column's own name said right after the step word ("the next sale date"
// over sale_date); nullopt when it is not said there.
std::optional<std::pair<size_t, size_t>> NameAfterStep(const Road& road, const VColumn& time,
                                                       const StepWord& step) {
  const size_t at = step.end + 1;
  if (at >= road.lowered.size() || road.lowered[step.end] != ' ') return std::nullopt;
  for (const std::string& name : {time.chat, Words(time.name)}) {
    const std::string said = LowerKeepOffsets(name);
    if (SaidAt(road, at, said)) return std::make_pair(at, at + said.size());
  }
  return std::nullopt;
}

// The bytes of the word that names the time column as what is asked: "date" or "day" over a
// date column, "year" over a year column, or the column's own name, said right after the step
// word ("the next year") or asked before it ("what year came next"); nullopt otherwise.
std::optional<std::pair<size_t, size_t>> TimeAsked(const Road& road, const VColumn& time,
                                                   const StepWord& step) {
  static const RE2 kAfterStep(R"(^\s+(date|day|year)\b)");
  static const RE2 kBeforeStep(
      R"(^\s*(?:what|which)\s+(date|day|year)\s+(?:(?:is|was|comes?|came)\s+)?(?:listed\s+)?$)");
  static const RE2 kOpening(R"(^\s*(?:(?:what|which)\s+(?:is|was)\s+)?(?:the\s+)?$)");
  re2::StringPiece word;
  const std::string_view before = std::string_view(road.lowered).substr(0, step.start);
  const std::string_view after = std::string_view(road.lowered).substr(step.end);
  // "after 2009, what was the next year": the asking words open the clause after the comma.
  const size_t comma = before.rfind(',');
  const std::string_view clause =
      comma == std::string_view::npos ? before : before.substr(comma + 1);
  const bool opens_clause = RE2::FullMatch(clause, kOpening);
  if (opens_clause) {
    if (const auto name = NameAfterStep(road, time, step)) return name;
  }
  const bool said_after = opens_clause && RE2::PartialMatch(after, kAfterStep, &word);
  if (!said_after && !RE2::FullMatch(before, kBeforeStep, &word)) return std::nullopt;
  if ((word == "year") != (time.kind != "date")) return std::nullopt;
  const size_t start = road.OffsetOf(word);
  return std::make_pair(start, start + word.size());
}

// "after August 2010, when is the U.S. next listed", "when was the next time the orbit was GEO
// after X": "when" opening the question, or the clause after a comma, before the step word asks
// for the time column itself, of either kind. The bytes of "when", with "time" right after the
// step word ("the next time") as part of what is asked; nullopt otherwise.
struct WhenSaid {
  std::pair<size_t, size_t> when;
  std::optional<std::pair<size_t, size_t>> time_word;
};
std::optional<WhenSaid> WhenAsked(const Road& road, const StepWord& step) {
  static const RE2 kWhen(R"((?:^|,)\s*(when)\s+(?:is|was|were|are|did|does|do|will|has|had)\b)");
  static const RE2 kTimeWord(R"(^\s+(time)\b)");
  std::optional<WhenSaid> found;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWhen, &word)) {
    const size_t start = road.OffsetOf(word);
    if (found || start >= step.start) return std::nullopt;  // two "when"s, or one after the step
    if (!road.Free(start, start + word.size())) return std::nullopt;
    found = WhenSaid{.when = {start, start + word.size()}};
  }
  if (!found) return std::nullopt;
  re2::StringPiece after(road.lowered.data() + step.end, road.lowered.size() - step.end), time;
  if (RE2::PartialMatch(after, kTimeWord, &time)) {
    const size_t start = road.OffsetOf(time);
    if (road.Free(start, start + time.size())) found->time_word.emplace(start, start + time.size());
  }
  return found;
}

// True when the one condition the question said on `column` keeps it to one value: naming the
// column beside its value ("the U.S. as an opponent") asks for no groups of it.
bool KeptToOneValue(const Choices& choices, std::string_view column) {
  int kept = 0;
  for (const Filter& filter : choices.filters) {
    if (!EqualFold(filter.column, column)) continue;
    if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1) return false;
    ++kept;
  }
  return kept == 1;
}

// True when nothing but rows picked is asked so far, and perhaps the time column itself, or a
// column a condition keeps to one value.
bool AsksOnlyOfTime(const Road& road, const VColumn& time) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || !choices.measures.empty() || choices.top || choices.sort ||
      choices.row_place || choices.compare || choices.having || !choices.share_of.empty() ||
      out.wants_rank || out.wants_share || out.wants_change || out.wants_trend ||
      road.row_order_asked || !road.identifiers_named.empty()) {
    return false;
  }
  const auto of_time = [&](std::string_view column) {
    return EqualFold(column, time.name) || KeptToOneValue(choices, column);
  };
  return std::all_of(choices.groupings.begin(), choices.groupings.end(),
                     [&](const Grouping& grouping) {
                       return grouping.grain.empty() && of_time(grouping.column);
                     }) &&
         std::all_of(choices.columns.begin(), choices.columns.end(), of_time) &&
         std::all_of(road.noun_columns.begin(), road.noun_columns.end(),
                     [&](const VColumn* column) { return of_time(column->name); });
}

// The column asked right after the step word, other than the time column: "competition" of
// "the next competition after 2009". Null when the reading asks for anything else as well, or
// the column could not tell the rows apart as an answer (a figure, a person's private cell).
const VColumn* ColumnAfterStep(const Road& road, const VTable& table, const VColumn& time,
                               const StepWord& step) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || !choices.measures.empty() || choices.top || choices.sort ||
      choices.row_place || choices.compare || choices.having || !choices.share_of.empty() ||
      out.wants_share || out.wants_change || out.wants_trend || road.row_order_asked ||
      !road.identifiers_named.empty() || !road.noun_columns.empty() ||
      choices.groupings.size() != 1 || !choices.groupings.front().grain.empty()) {
    return nullptr;
  }
  const VColumn* asked = table.Column(choices.groupings.front().column);
  const auto at = out.group_at.find(choices.groupings.front().column);
  if (asked == nullptr || asked == &time || asked->kind != "text" || asked->personal ||
      asked->hidden || at == out.group_at.end() || at->second != step.end + 1 ||
      std::any_of(choices.columns.begin(), choices.columns.end(),
                  [&](const std::string& column) { return !EqualFold(column, asked->name); })) {
    return nullptr;
  }
  return asked;
}

// "what is the next competition after 2009", "the previous team before 1990": the rows past the
// bound are kept, and the asked column's value on the earliest of them (the latest, for
// "previous") is the answer. Only where each year or date stands on one row: two competitions of
// 2010 would both be shown, though the person asks for the one that came first.
void ReadNextRowInTime(Road& road, const VTable& table, const VColumn& time, const StepWord& step) {
  const VColumn* asked = ColumnAfterStep(road, table, time, step);
  if (asked == nullptr || table.rows <= 0 || time.distinct != table.rows ||
      time.filled != table.rows) {
    return;
  }
  road.Take(step.start, step.end);
  road.out.choices.columns.clear();
  RankByTime(road, *asked, time, step.forward);
  road.out.hints.push_back(StrCat(asked->name, " of the ", step.forward ? "earliest " : "latest ",
                                  time.name, step.forward ? " after" : " before",
                                  " the bound is asked for"));
}

}  // namespace

void ReadNextInTime(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const VColumn* time = TimeColumn(*table);
  const std::optional<StepWord> step = OneFreeStep(road);
  if (time == nullptr || time->hidden || !step || !BoundedOnStepSide(road, *time, step->forward)) {
    return;
  }
  if (!AsksOnlyOfTime(road, *time)) {
    ReadNextRowInTime(road, *table, *time, *step);
    return;
  }
  std::optional<std::pair<size_t, size_t>> asked = TimeAsked(road, *time, *step);
  std::optional<WhenSaid> when;
  if (!asked) when = WhenAsked(road, *step);
  if (!asked && !when) return;
  if (when) asked = when->time_word ? *when->time_word : when->when;
  road.Take(step->start, step->end);
  road.TakeIfFree(
      std::string_view(road.lowered).substr(asked->first, asked->second - asked->first));
  if (when) road.Take(when->when.first, when->when.second);
  // "listed" and "came" beside the step say only that the rows stand in the table.
  static const RE2 kFiller(R"(\b(listed|shown|comes?|came)\b)");
  const size_t from = std::min({step->start, asked->first, when ? when->when.first : asked->first});
  const size_t bound =
      road.lowered.find(step->forward ? "after" : "before", std::max(step->end, asked->second));
  const size_t to = bound == std::string::npos ? road.lowered.size() : bound;
  re2::StringPiece rest(road.lowered.data() + from, to - from), filler;
  while (RE2::FindAndConsume(&rest, kFiller, &filler)) road.TakeIfFree(filler);
  Choices& choices = road.out.choices;
  choices.groupings.clear();
  road.out.group_at.clear();
  road.noun_columns.clear();
  choices.columns.clear();
  choices.measures = {Measure{.name = StrCat(step->forward ? "Next " : "Previous ", time->chat),
                              .column = time->name,
                              .agg = step->forward ? "min" : "max",
                              .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_list = false;
  road.out.hints.push_back(StrCat("the ", step->forward ? "earliest " : "latest ", time->name,
                                  step->forward ? " after" : " before", " the bound is asked for"));
}

}  // namespace ks::answer::internal
