// What a figure counts: "gold medals" over a Gold column, said with the verb that gets them
// ("how many gold medals did Japan win"). The words add nothing to the reading, so they are
// taken. A getting verb right beside a figure ("points scored", "earned the most points",
// "scored below 4 goals") only says how the figure was come by and is taken too; one standing
// further away stays: it is often all that shows a reading missed how the figure is asked for.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr std::string_view kGettingVerbs =
    "won|win|wins|winning|earned|earn|received|receive|got|get|gained|gain|scored|score|"
    "collected|awarded|obtained";

bool Plural(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') && !word.ends_with("ss");
}

size_t OffsetIn(const Road& road, re2::StringPiece part) {
  return static_cast<size_t>(part.data() - road.lowered.data());
}

// True when a negation stands in the two words before `at` ("did not score", "never won").
bool NegatedAt(const Road& road, size_t at) {
  static const RE2 kNegation(R"((?:\bnot|\bnever|\bno|n't)\s+(?:[a-z]+\s+)?$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNegation);
}

// Takes the verb when it is free and not negated; false otherwise.
bool TakeVerb(Road& road, re2::StringPiece verb) {
  const size_t start = OffsetIn(road, verb);
  if (!road.Free(start, start + verb.size()) || NegatedAt(road, start)) return false;
  road.Take(start, start + verb.size());
  return true;
}

// Takes the free plural noun right after `end`; false when none stands there.
bool TakeUnitAt(Road& road, size_t end) {
  static const RE2 kNext(R"(^[ \t]+([a-z]+)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kNext, &word)) return false;
  const std::string_view unit(word.data(), word.size());
  const size_t start = OffsetIn(road, word);
  if (!Plural(unit) || IsStopWord(unit) || !road.Free(start, start + unit.size())) return false;
  road.Take(start, start + unit.size());
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, unit.size()), "” is what the figure counts"));
  return true;
}

// Takes the free getting verbs anywhere in the question.
void TakeGettingVerbs(Road& road) {
  static const RE2 kVerbs(StrCat(R"(\b()", kGettingVerbs, R"(|took\s+home)\b)"));
  re2::StringPiece rest(road.lowered);
  re2::StringPiece verb;
  while (RE2::FindAndConsume(&rest, kVerbs, &verb)) TakeVerb(road, verb);
}

// True when the reading keeps to or groups by who a game was played against: "which opponent
// scored the most points" asks for the opponent's points, which a table of one side's games
// does not hold.
bool OpponentRead(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  const auto opponent = [&](const std::string& name) {
    const VColumn* column = table.Column(name);
    return column != nullptr && OpponentColumn(*column);
  };
  return std::any_of(choices.groupings.begin(), choices.groupings.end(),
                     [&](const Grouping& grouping) { return opponent(grouping.column); }) ||
         std::any_of(choices.filters.begin(), choices.filters.end(),
                     [&](const Filter& filter) { return opponent(filter.column); });
}

// True when the figure's column is added up, ranked or compared by the reading: a verb beside
// a figure read any other way (grouped, say) may be what shows the reading went astray.
bool FigureRead(const Road& road, const Road::Figure& figure) {
  const Choices& choices = road.out.choices;
  const auto measured = [&](const Measure& measure) { return measure.column == figure.column; };
  const auto compared = [&](const Filter& filter) {
    return filter.column == figure.column && filter.op != "=" && filter.op != "!=" &&
           filter.op != "in" && filter.op != "not_in";
  };
  return std::any_of(choices.measures.begin(), choices.measures.end(), measured) ||
         std::any_of(choices.filters.begin(), choices.filters.end(), compared);
}

// Takes a getting verb right after the figure's words ("points scored by", "total goals
// scored"), or right before them with only ranking, count or condition words between ("scored
// the least number of points", "won more than 3 gold"). A verb after a form of "be" ("in which
// the most points were scored") stays: it asks about the row, which a total per group is not.
void TakeVerbsBesideFigure(Road& road, const Road::Figure& figure) {
  if (!FigureRead(road, figure)) return;
  static const RE2 kAfter(StrCat(R"(^\s+()", kGettingVerbs, R"()\b)"));
  static const RE2 kBefore(StrCat(
      R"(\b()", kGettingVerbs,
      R"()\s+(?:(?:the|a|an|most|least|fewest|highest|lowest|greatest|largest|more|less|fewer|)"
      R"(than|over|under|below|above|at|number|amount|total|of|[0-9][0-9.,]*)\s+)*$)"));
  const re2::StringPiece lowered(road.lowered);
  re2::StringPiece verb;
  if (RE2::PartialMatch(lowered.substr(figure.end), kAfter, &verb)) TakeVerb(road, verb);
  if (RE2::PartialMatch(lowered.substr(0, figure.start), kBefore, &verb)) TakeVerb(road, verb);
}

}  // namespace

void ReadCountedUnits(Road& road, const VTable* table) {
  // Two values set against each other ("which nation won more gold, Japan or Chile") are read
  // by their own steps, which leave what they are unsure of unread: the verb stays too, unless
  // one of them read the two rows.
  const std::vector<Filter>& filters = road.out.choices.filters;
  if (!road.two_rows_read && std::any_of(filters.begin(), filters.end(),
                                         [](const Filter& filter) { return filter.op == "in"; })) {
    return;
  }
  bool unit = false;
  for (const Road::Figure& figure : road.figures) unit = TakeUnitAt(road, figure.end) || unit;
  // A cell that says "Won" would have been read as a value already: here the verb only says the
  // counted things were won.
  if (unit) TakeGettingVerbs(road);
  if (table == nullptr || OpponentRead(road, *table)) return;
  for (const Road::Figure& figure : road.figures) TakeVerbsBesideFigure(road, figure);
}

}  // namespace ks::answer::internal
