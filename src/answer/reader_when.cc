// "When was the last world championship", "what was the first year the race was held in Cuba",
// "when was X first elected": the earliest or latest year (or date) of the rows the conditions
// pick, one figure. Only the table's one year or date column orders rows in time (TimeColumn);
// "first" or "last" beside a word of places ("finished first", "last place") is a place, not a
// time, and is left to the readings of places.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

struct Span {
  size_t start = 0;
  size_t end = 0;
};

// What the question says of time: where it asks "when" (or names the year or date asked for)
// and the one edge word.
struct AskedEdge {
  Span asks;
  Span edge;
  bool earliest = false;
};

bool Earliest(re2::StringPiece word) { return word == "first" || word == "earliest"; }

// The one free edge word of the question, unless it stands beside a word of places.
std::optional<Span> OneFreeEdge(const Road& road, bool* earliest) {
  static const RE2 kEdge(R"(\b(first|earliest|last|latest)\b)");
  static const RE2 kPlaceBefore(
      R"((?:finish|finished|finishes|finishing|place|placed|placing|came|come|comes|rank|ranked|ranking|position|positioned|end|ended)\s+(?:in\s+|at\s+)?$)");
  static const RE2 kPlaceAfter(R"(^\s+(?:place|placed|position|rank|ranked|overall|finisher))");
  std::optional<Span> found;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kEdge, &word)) {
    const size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    if (!road.Free(start, end)) continue;
    if (found) return std::nullopt;  // "the first and the last" asks for two things
    const std::string_view before = std::string_view(road.lowered).substr(0, start);
    const std::string_view after = std::string_view(road.lowered).substr(end);
    if (RE2::PartialMatch(re2::StringPiece(before.data(), before.size()), kPlaceBefore) ||
        RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kPlaceAfter)) {
      return std::nullopt;
    }
    found = Span{start, end};
    *earliest = Earliest(word);
  }
  return found;
}

// True when "when" at [start, end) is free, or was read as asking for `time` alone ("when was
// the earliest patch released", the verb naming the date).
bool WhenFreeOrOfTime(const Road& road, const VColumn& time, size_t start, size_t end) {
  return road.Free(start, end) ||
         (road.noun_columns.size() == 1 && road.noun_columns.front() == &time &&
          road.out.choices.columns.empty());
}

// "when ..." with an edge word anywhere, or "what|which was the first year|date ...", "in what
// year was the last ...", where the year or date named is the time column's.
std::optional<AskedEdge> AskedForEdge(const Road& road, const VColumn& time) {
  static const RE2 kWhen(R"(^\s*(when)\b)");
  static const RE2 kWhatTime(
      R"(^\s*(?:in\s+)?(?:what|which)\s+(?:was|is|were|will\s+be\s+)?\s*(?:the\s+)?(?:(?:first|earliest|last|latest)\s+)?(year|date)\b)");
  AskedEdge asked;
  re2::StringPiece word;
  if (RE2::PartialMatch(road.lowered, kWhen, &word)) {
    asked.asks = {road.OffsetOf(word), road.OffsetOf(word) + word.size()};
    if (!WhenFreeOrOfTime(road, time, asked.asks.start, asked.asks.end)) return std::nullopt;
  } else if (RE2::PartialMatch(road.lowered, kWhatTime, &word)) {
    // The year or date named must be the column that orders the rows.
    const bool year_asked = word == "year";
    if (year_asked != (time.kind != "date")) return std::nullopt;
    asked.asks = {road.OffsetOf(word), road.OffsetOf(word) + word.size()};
  } else {
    return std::nullopt;
  }
  std::optional<Span> edge = OneFreeEdge(road, &asked.earliest);
  if (!edge) return std::nullopt;
  asked.edge = *edge;
  return asked;
}

// True when `column` is named by the rows' noun ("the latest policy" and policy_name): the noun
// says what the rows are, not a column asked for.
bool NamedByRowNoun(const Road& road, const VColumn& column) {
  const std::string words = StrCat(Words(column.name), " ");
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& noun) {
    if (noun.second > road.lowered.size()) return false;
    const std::string said = road.lowered.substr(noun.first, noun.second - noun.first);
    return words == StrCat(said, " ") || words == StrCat(said, " name ");
  });
}

// True when the reading so far is rows picked and perhaps nouns of the columns they are picked
// by, of the rows, or of the time column itself: nothing else is asked for.
bool OnlyRowsPicked(const Road& road, const VColumn& time) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || !choices.measures.empty() || choices.top || choices.row_place ||
      choices.period || choices.compare || !choices.share_of.empty() || out.wants_rank ||
      out.wants_share || out.wants_change || out.wants_trend || road.row_order_asked) {
    return false;
  }
  const auto picked_or_time = [&](std::string_view column) {
    return EqualFold(column, time.name) ||
           std::any_of(choices.filters.begin(), choices.filters.end(),
                       [&](const Filter& filter) { return EqualFold(filter.column, column); });
  };
  // With nothing figured, a noun ("his first film", "the competition") says what the rows are;
  // one asked by ("by", "each", "per") would want a figure for every group.
  static const RE2 kEachGroup(R"(\b(?:by|each|every|per)\b)");
  for (const Grouping& grouping : choices.groupings) {
    if (!grouping.grain.empty()) return false;
  }
  if (!choices.groupings.empty() && RE2::PartialMatch(road.lowered, kEachGroup)) return false;
  for (const VColumn* column : road.noun_columns) {
    if (!picked_or_time(column->name) && !NamedByRowNoun(road, *column)) return false;
  }
  return road.identifiers_named.empty();
}

}  // namespace

void ReadEdgeOfTime(Road& road, const VTable* table) {
  if (table == nullptr) return;
  // Over several dates, the verb closing the question says which one orders the rows.
  const VColumn* time = TimeColumn(*table);
  if (time == nullptr) time = DateOfClosingVerb(road, *table);
  if (time == nullptr || time->hidden) return;
  // "the first year with deaths from floods": the rows that have some of the figure.
  Choices& picked = road.out.choices;
  const std::vector<Measure> measures = picked.measures;
  const bool with_figure = measures.size() == 1 && measures.front().agg == "sum" &&
                           road.measure_at.size() == 1 &&
                           PrefixBefore(road, road.measure_at.front().second).ends_with(" with");
  if (with_figure) {
    picked.measures.clear();
    picked.filters.push_back(
        Filter{.column = measures.front().column, .op = ">", .values = {0}, .from = "user"});
  }
  std::optional<AskedEdge> asked;
  if (OnlyRowsPicked(road, *time)) asked = AskedForEdge(road, *time);
  if (!asked) {
    if (with_figure) {
      picked.measures = measures;
      picked.filters.pop_back();
    }
    return;
  }
  road.Take(asked->asks.start, asked->asks.end);
  road.Take(asked->edge.start, asked->edge.end);
  Choices& choices = road.out.choices;
  choices.groupings.clear();
  road.out.group_at.clear();
  road.noun_columns.clear();
  choices.columns.clear();
  std::string name = StrCat(asked->earliest ? "Earliest " : "Latest ", time->chat);
  choices.measures = {Measure{.name = std::move(name),
                              .column = time->name,
                              .agg = asked->earliest ? "min" : "max",
                              .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_list = false;
  road.out.hints.push_back(StrCat("the ", asked->earliest ? "earliest " : "latest ", time->name,
                                  " of the rows is asked for"));
}

void ReadWhenAtExtreme(Road& road, const VTable* table) {
  static const RE2 kWhen(R"(^\s*(when)\b)");
  if (table == nullptr) return;
  Parsed& out = road.out;
  Choices& choices = out.choices;
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kWhen, &word)) return;
  const size_t start = road.OffsetOf(word);
  if (!road.Free(start, start + word.size()) || !choices.groupings.empty() || choices.top ||
      choices.measures.size() != 1 || choices.period || choices.compare || !out.shortcut.empty() ||
      out.wants_share || out.wants_change || road.row_order_asked) {
    return;
  }
  // The figure at its extreme: read so ("when was the price lowest") or asked with a rank word.
  Measure& measure = choices.measures.front();
  const bool extreme = measure.agg == "min" || measure.agg == "max";
  if (!extreme && !out.wants_rank) return;
  const VColumn* time = TimeColumn(*table);
  if (time == nullptr || time->hidden || EqualFold(time->name, measure.column)) return;
  const bool low = extreme ? measure.agg == "min" : out.rank_asc;
  if (!extreme) measure.agg = low ? "min" : "max";
  road.Take(start, start + word.size());
  Grouping when{.column = time->name, .from = "user"};
  if (time->kind == "date") when.grain = "day";
  choices.groupings = {std::move(when)};
  choices.output = "ranking";
  choices.output_from = "user";
  choices.top = Top{.n = 1, .asc = low, .from = "user"};
  out.wants_rank = true;
  out.rank_asc = low;
  out.hints.push_back(StrCat("“when” asks for the ", time->name, " of the ",
                             low ? "lowest " : "highest ", measure.column));
}

namespace {

// Whether a number column's name says when something began or when it ended ("start",
// "Year founded", "end"); nullopt when it says neither or both.
std::optional<bool> NamesBeginning(const VColumn& column) {
  static const RE2 kBegins(
      R"(\b(start|started|begin|began|beginning|from|opened|founded|established|born|joined)\b)");
  static const RE2 kEnds(R"(\b(end|ended|ending|finish|finished|until|closed|died|left)\b)");
  const std::string words = Words(column.name);
  const bool begins = RE2::PartialMatch(words, kBegins);
  if (begins == RE2::PartialMatch(words, kEnds)) return std::nullopt;
  return begins;
}

}  // namespace

void ReadWhenOfNamedRows(Road& road, const VTable* table) {
  static const RE2 kWhen(R"(^\s*(when)\s+(?:did|does|do|was|were|is|has|had)\b)");
  if (table == nullptr) return;
  Choices& choices = road.out.choices;
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kWhen, &word)) return;
  const size_t start = road.OffsetOf(word);
  if (!road.Free(start, start + word.size()) || !choices.groupings.empty() || choices.top ||
      choices.measures.size() != 1 || choices.period || choices.compare ||
      !road.out.shortcut.empty() || road.out.wants_rank || road.out.wants_share ||
      road.out.wants_change || road.row_order_asked) {
    return;
  }
  Measure& measure = choices.measures.front();
  const VColumn* column = table->Column(measure.column);
  if (measure.agg != "sum" || column == nullptr || column->kind != "number") return;
  const std::optional<bool> begins = NamesBeginning(*column);
  const bool named_rows =
      std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        const VColumn* kept = table->Column(filter.column);
        return filter.op == "=" && filter.from == "user" && kept != nullptr && kept->kind == "text";
      });
  if (!begins || !named_rows) return;
  // Over several rows of the one named ("when did she start" over two terms) the first start
  // and the last end answer it; over one row they are its cell.
  measure.agg = *begins ? "min" : "max";
  road.Take(start, start + word.size());
  road.out.hints.push_back(StrCat("“when” asks for the ", *begins ? "first " : "last ",
                                  column->name, " of the rows named"));
}

}  // namespace ks::answer::internal
