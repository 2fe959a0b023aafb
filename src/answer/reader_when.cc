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
#include "answer/reader_when_plain.h"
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

// True when a noun of the rows was read at `at`.
bool RowNounAt(const Road& road, size_t at) {
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                     [&](const auto& noun) { return noun.first == at; });
}

// "when ..." with an edge word anywhere, or "what|which was the first year|date ...", "in what
// year was the last ...", where the year or date named is the time column's.
std::optional<AskedEdge> AskedForEdge(const Road& road, const VColumn& time) {
  static const RE2 kWhen(R"(^\s*(when)\b)");
  static const RE2 kWhatTime(
      R"(^\s*(?:in\s+)?(?:what|which)\s+(?:was|is|were|will\s+be\s+)?\s*(?:the\s+)?(?:(?:first|earliest|last|latest)\s+)?([a-z]+\s+)?(year|date)\b)");
  AskedEdge asked;
  re2::StringPiece word;
  re2::StringPiece noun;
  if (RE2::PartialMatch(road.lowered, kWhen, &word)) {
    asked.asks = {road.OffsetOf(word), road.OffsetOf(word) + word.size()};
    if (!WhenFreeOrOfTime(road, time, asked.asks.start, asked.asks.end)) return std::nullopt;
  } else if (RE2::PartialMatch(road.lowered, kWhatTime, &noun, &word)) {
    // The year or date named must be the column that orders the rows; a word before it can
    // only be the rows' own noun ("the earliest holiday date").
    const bool year_asked = word == "year";
    if (year_asked != (time.kind != "date")) return std::nullopt;
    if (!noun.empty() && !RowNounAt(road, road.OffsetOf(noun))) return std::nullopt;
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

// True when the one figure named is said as what the rows have: "with deaths", "with a value
// for EA19", "with a USEU value". `value` is then where the word "value" was said, if it was.
bool WithFigure(const Road& road, Span* value) {
  static const RE2 kValueOf(R"((?:^|\s)with\s+(?:a\s+)?(values?)\s+(?:for|of)\s*$)");
  static const RE2 kValueAfter(R"(^\s+(values?|figures?|readings?)\b)");
  const size_t at = road.measure_at.front().second;
  *value = {};
  const std::string prefix = PrefixBefore(road, at);
  if (prefix.ends_with(" with") || prefix == "with") return true;
  re2::StringPiece word;
  if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kValueOf, &word)) {
    *value = {road.OffsetOf(word), road.OffsetOf(word) + word.size()};
    return true;
  }
  if (!prefix.ends_with(" with a") && !prefix.ends_with(" with an")) return false;
  // "with a USEU value": the word after the figure says only that it is a value; it may have
  // been read with the figure's name already.
  const auto figure = std::find_if(road.figures.begin(), road.figures.end(),
                                   [&](const Road::Figure& f) { return f.start == at; });
  if (figure == road.figures.end()) return false;
  const std::string_view after = std::string_view(road.lowered).substr(figure->end);
  if (!RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kValueAfter, &word)) {
    return false;
  }
  *value = {road.OffsetOf(word), road.OffsetOf(word) + word.size()};
  return true;
}

// True when the one figure is read as its column alone: summed, or averaged where it is never
// added up (a rate, a price) and no average was said.
bool FigureReadPlain(const Road& road, const std::vector<Measure>& measures) {
  static const RE2 kAverageSaid(R"(\b(?:average|averages|avg|mean)\b)");
  if (measures.size() != 1) return false;
  return measures.front().agg == "sum" ||
         (measures.front().agg == "avg" && !RE2::PartialMatch(road.lowered, kAverageSaid));
}

// True when the one figure read is the column that a bound of the question is on.
bool ConditionRestatesFigure(const Road& road) {
  const Choices& choices = road.out.choices;
  if (!FigureReadPlain(road, choices.measures)) return false;
  const std::string& column = choices.measures.front().column;
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.from == "user" && EqualFold(filter.column, column) &&
           (filter.op == ">" || filter.op == ">=" || filter.op == "<" || filter.op == "<=" ||
            filter.op == "between");
  });
}

// "When was the last win" over a season's games dated by month and day alone, "when was the
// first season in tier 3" over seasons ("1986/87"): no year or date orders the rows, but such a
// table lists them in time, so the time asked is that of the edge row of those picked, in the
// file's order. Only for the opening "when": "what year" of days without one asks for no cell.
void ReadEdgeOfPlainTime(Road& road, const VTable& table) {
  static const RE2 kWhen(R"(^\s*when\b)");
  const VColumn* time = PlainTimeColumn(table);
  if (time == nullptr || time->kind != "text" || !RE2::PartialMatch(road.lowered, kWhen) ||
      !OnlyRowsPicked(road, *time)) {
    return;
  }
  const std::optional<Filter> totals_left_out = FileOrderWithoutTotals(road, table);
  if (!totals_left_out) return;
  const std::optional<AskedEdge> asked = AskedForEdge(road, *time);
  if (!asked) return;
  road.Take(asked->asks.start, asked->asks.end);
  road.Take(asked->edge.start, asked->edge.end);
  TakeVerbOfBeingHeld(road);
  Choices& choices = road.out.choices;
  choices.groupings.clear();
  road.out.group_at.clear();
  road.noun_columns.clear();
  choices.columns = {time->name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.wants_list = false;
  const std::string place = asked->earliest ? "first" : "last";
  choices.row_place = RowPlace{.place = place, .from = "user"};
  LeaveOutTotalRows(road, *totals_left_out);
  road.out.hints.push_back(
      StrCat(time->name, " is taken from the ", place, " of the rows picked, in the file's order"));
}

}  // namespace

void ReadEdgeOfTime(Road& road, const VTable* table) {
  if (table == nullptr) return;
  // Over several dates, the verb closing the question says which one orders the rows.
  const VColumn* time = TimeColumn(*table);
  if (time == nullptr) time = DateOfClosingVerb(road, *table);
  if (time == nullptr) {
    ReadEdgeOfPlainTime(road, *table);
    return;
  }
  if (time->hidden) return;
  // "the first year with deaths from floods": the rows that have some of the figure.
  Choices& picked = road.out.choices;
  const std::vector<Measure> measures = picked.measures;
  Span value;
  const bool with_figure =
      FigureReadPlain(road, measures) && road.measure_at.size() == 1 && WithFigure(road, &value);
  if (with_figure) {
    picked.measures.clear();
    // A value said ("with a value for EA19") is any filled cell; a figure said bare ("with
    // deaths") is some of it.
    const bool value_said = value.end > value.start;
    picked.filters.push_back(Filter{
        .column = measures.front().column,
        .op = value_said ? "not_null" : ">",
        .values = value_said ? std::vector<nlohmann::json>{} : std::vector<nlohmann::json>{0},
        .from = "user"});
  }
  // "the first date the stock closed above 300": the verb named the figure the condition is on
  // again; the rows are picked by it, and it is no figure asked for.
  const bool figure_in_condition = !with_figure && ConditionRestatesFigure(road);
  if (figure_in_condition) picked.measures.clear();
  std::optional<AskedEdge> asked;
  if (OnlyRowsPicked(road, *time)) asked = AskedForEdge(road, *time);
  if (!asked) {
    if (with_figure) picked.filters.pop_back();
    picked.measures = measures;
    return;
  }
  road.Take(asked->asks.start, asked->asks.end);
  road.Take(asked->edge.start, asked->edge.end);
  // "When was the first world championships held": the verb says only that it happened then.
  TakeVerbOfBeingHeld(road);
  if (value.end > value.start && road.Free(value.start, value.end)) {
    road.Take(value.start, value.end);
  }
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

bool DayWordOfDate(const Road& road, const VColumn& date, size_t start, size_t end) {
  if (road.Free(start, end)) return true;
  const Choices& choices = road.out.choices;
  return EqualFold(choices.date_column, date.name) && choices.date_column_from == "dictionary" &&
         EqualFold(Words(date.name), road.lowered.substr(start, end - start));
}

namespace {

// "on which date", "what day": the day asked for, said where "when" would be; "what day of the
// week" asks for a weekday instead.
bool DayAskedFor(const Road& road, const VColumn& time, Span* asks) {
  static const RE2 kDay(R"(^\s*(?:on\s+)?(?:which|what)\s+(date|day)\b)");
  re2::StringPiece word;
  if (time.kind != "date" || !RE2::PartialMatch(road.lowered, kDay, &word)) return false;
  static const RE2 kOfPeriod(R"(^\s+of\b)");
  const size_t after = road.OffsetOf(word) + word.size();
  if (RE2::PartialMatch(re2::StringPiece(road.lowered).substr(after), kOfPeriod)) return false;
  *asks = {road.OffsetOf(word), road.OffsetOf(word) + word.size()};
  return DayWordOfDate(road, time, asks->start, asks->end);
}

// "when did the price reach its highest", "on which day did wind hit its peak", "when was the
// highest level recorded": the verb says only that the figure stood at the extreme asked, or
// was read there; its bytes are taken where free.
void TakeVerbOfReachingExtreme(Road& road) {
  static const RE2 kReached(
      R"(\b(reach|reaches|reached|hit|hits|touch|touches|touched)\s+(?:its|their|his|her|the)\s+)"
      R"((?:all[- ]time\s+)?(?:highest|lowest|maximum|minimum|max|min|peak|top|bottom)\b)");
  // "when was the highest level recorded": a verb of taking the reading, closing the question,
  // says only when the figure was read.
  static const RE2 kRecorded(
      R"(\b(?:was|were)\b.*\b(recorded|measured|observed|registered|logged|reported)\s*[?.!]*\s*$)");
  re2::StringPiece verb;
  if (RE2::PartialMatch(road.lowered, kRecorded, &verb)) road.TakeIfFree(verb);
  if (!RE2::PartialMatch(road.lowered, kReached, &verb)) return;
  road.TakeIfFree(verb);
}

}  // namespace

void ReadWhenAtExtreme(Road& road, const VTable* table) {
  static const RE2 kWhen(R"(^\s*(when)\b)");
  if (table == nullptr) return;
  Parsed& out = road.out;
  Choices& choices = out.choices;
  const VColumn* time = TimeColumn(*table);
  Span asks;
  re2::StringPiece word;
  if (RE2::PartialMatch(road.lowered, kWhen, &word)) {
    asks = {road.OffsetOf(word), road.OffsetOf(word) + word.size()};
    if (!road.Free(asks.start, asks.end)) return;
  } else if (time == nullptr || !DayAskedFor(road, *time, &asks)) {
    return;
  }
  const size_t start = asks.start;
  if (!choices.groupings.empty() || choices.top || choices.measures.size() != 1 || choices.period ||
      choices.compare || !out.shortcut.empty() || out.wants_share || out.wants_change ||
      road.row_order_asked) {
    return;
  }
  // The figure at its extreme: read so ("when was the price lowest") or asked with a rank word.
  Measure& measure = choices.measures.front();
  const bool extreme = measure.agg == "min" || measure.agg == "max";
  if (!extreme && !out.wants_rank) return;
  if (time == nullptr || time->hidden || EqualFold(time->name, measure.column)) return;
  const bool low = extreme ? measure.agg == "min" : out.rank_asc;
  if (!extreme) measure.agg = low ? "min" : "max";
  road.Take(start, asks.end);
  TakeVerbOfReachingExtreme(road);
  Grouping when{.column = time->name, .from = "user"};
  if (time->kind == "date") when.grain = "day";
  choices.groupings = {std::move(when)};
  choices.output = "ranking";
  choices.output_from = "user";
  choices.top = Top{.n = 1, .asc = low, .from = "user"};
  out.wants_rank = true;
  out.rank_asc = low;
  out.hints.push_back(StrCat("“", road.question.substr(start, asks.end - start), "” asks for the ",
                             time->name, " of the ", low ? "lowest " : "highest ", measure.column));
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

// Takes the noun that names the span of a row's time when the verb of its beginning or ending
// follows it ("Nixon's term ended", "her presidency began", "the reign of Anne ended") or takes
// it as its object ("when did James I start his reign"): it says only whose start or end.
void TakeSpanNoun(Road& road) {
  static const RE2 kSpan(R"(\b(term|presidency|tenure|reign)\s+(?:of\s+.+\s+)?)"
                         R"((?:start|started|begin|began|end|ended|finish|finished)\s*\??\s*$)");
  static const RE2 kSpanAfter(R"(\b(?:start|begin|end|finish)\s+((?:his|her|their|its)\s+)"
                              R"((term|presidency|tenure|reign))\s*\??\s*$)");
  re2::StringPiece owner, noun;
  if (RE2::PartialMatch(road.lowered, kSpanAfter, &owner, &noun)) {
    if (road.Free(owner) && road.Free(noun)) {
      road.Take(owner);
      road.Take(noun);
    }
    return;
  }
  if (!RE2::PartialMatch(road.lowered, kSpan, &noun)) return;
  road.TakeIfFree(noun);
}

// "When did Anne's reign begin", "when did Anne begin her reign" with no column named: the
// closing verb of beginning or ending names the table's one number column whose name says that
// very start or end ("start", "end year"), and is taken; an edge of another kind ("Joined",
// "From") may be of something else than what the verb says began. Null, with nothing taken, where
// the verb is not free or no one column answers it.
const VColumn* ColumnOfClosingVerb(Road& road, const VTable& table) {
  static const RE2 kVerb(R"(\b(start|begin|end|finish)(?:\s+(?:his|her|their|its)\s+)"
                         R"((?:term|presidency|tenure|reign))?\s*\??\s*$)");
  static const RE2 kStartName(R"(\b(?:start|started|begin|began|beginning)\b)");
  static const RE2 kEndName(R"(\b(?:end|ended|ending|finish|finished)\b)");
  re2::StringPiece verb;
  if (!RE2::PartialMatch(road.lowered, kVerb, &verb)) return nullptr;
  const size_t at = road.OffsetOf(verb);
  if (!road.Free(at, at + verb.size())) return nullptr;
  const bool begins = verb == "start" || verb == "begin";
  const VColumn* column = OnlyColumnWhere(table, [&](const VColumn& candidate) {
    return !candidate.hidden && candidate.kind == "number" && NamesBeginning(candidate) == begins &&
           RE2::PartialMatch(Words(candidate.name), begins ? kStartName : kEndName);
  });
  if (column != nullptr) road.Take(at, at + verb.size());
  return column;
}

// True when the one grouping is the year column the figure is read from, grouped by the opening
// "in what year" ("in what year was X founded" over Founded): it asks for the year, not a
// breakdown by years.
bool GroupedByItsOwnYear(const Road& road, const Choices& choices, size_t start, size_t end) {
  if (choices.groupings.size() != 1 || choices.measures.size() != 1) return false;
  const Grouping& grouping = choices.groupings.front();
  const auto at = road.out.group_at.find(grouping.column);
  return grouping.grain.empty() && EqualFold(grouping.column, choices.measures.front().column) &&
         at != road.out.group_at.end() && at->second >= start && at->second < end;
}

}  // namespace

void ReadWhenOfNamedRows(Road& road, const VTable* table) {
  static const RE2 kWhen(
      R"(^\s*(when|(?:in\s+)?(?:what|which)\s+year)\s+(?:did|does|do|was|were|is|has|had)\b)");
  if (table == nullptr) return;
  Choices& choices = road.out.choices;
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kWhen, &word)) return;
  const size_t start = road.OffsetOf(word);
  const bool own_year = GroupedByItsOwnYear(road, choices, start, start + word.size());
  // The edge a closing verb names stands as the figure asked only if the reading below takes it.
  const Marks before = road.taken;
  bool edge_of_verb = false;
  if (!own_year && choices.measures.empty() && choices.groupings.empty() &&
      road.Free(start, start + word.size())) {
    if (const VColumn* edge = ColumnOfClosingVerb(road, *table)) {
      choices.measures.push_back(Measure{.column = edge->name, .agg = "sum", .from = "user"});
      edge_of_verb = true;
    }
  }
  const auto leave = [&] {
    if (!edge_of_verb) return;
    choices.measures.clear();
    road.taken = before;
  };
  if ((!own_year && (!road.Free(start, start + word.size()) || !choices.groupings.empty())) ||
      choices.top || choices.measures.size() != 1 || choices.period || choices.compare ||
      !road.out.shortcut.empty() || road.out.wants_rank || road.out.wants_share ||
      road.out.wants_change || road.row_order_asked) {
    leave();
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
  if (!begins || !named_rows) {
    leave();
    return;
  }
  // Over several rows of the one named ("when did she start" over two terms) the first start
  // and the last end answer it; over one row they are its cell.
  measure.agg = *begins ? "min" : "max";
  if (own_year) {
    road.out.group_at.clear();
    choices.groupings.clear();
    road.out.wants_trend = false;
    road.grain.clear();
    choices.output = "number";
    choices.output_from = "user";
  }
  road.Take(start, start + word.size());
  TakeSpanNoun(road);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()), "” asks for the ",
                                  *begins ? "first " : "last ", column->name,
                                  " of the rows named"));
}

}  // namespace ks::answer::internal
