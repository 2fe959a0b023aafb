// "on which date did the red knot reach its farthest south point?", "when was the whimbrel
// furthest west?": the time of a compass extreme asked with no rows named to rank is the time of
// the row of the smallest or largest latitude or longitude, as "on which date was the red knot at
// its lowest latitude" is. The direction is read here as that extreme; ReadWhenAtExtreme places it.
#include <re2/re2.h>

#include <optional>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

void ReadCompassAtTime(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !choices.measures.empty() || !choices.groupings.empty() || choices.top ||
      choices.compare || !out.shortcut.empty() || out.wants_share || out.wants_change ||
      out.wants_rank) {
    return;
  }
  static const RE2 kTimeAsked(
      R"(^\s*(?:when|(?:on|at)\s+(?:which|what)\s+(?:date|day|time)|(?:which|what)\s+(?:date|day))\b)");
  if (!RE2::PartialMatch(road.lowered, kTimeAsked)) return;
  // Two directions ("furthest north and west") ask for two extremes.
  const std::optional<CompassWord> compass = OneCompassWord(road);
  if (!compass) return;
  const size_t start = compass->start;
  const size_t end = compass->end;
  const std::string_view word = compass->direction;
  const re2::StringPiece text(road.lowered);
  const bool east_west = word == "east" || word == "west";
  const bool low = word == "south" || word == "west";
  const VColumn* figure = CompassAxisColumn(*table, east_west);
  if (figure == nullptr) return;
  road.Take(start, end);
  // "reach its farthest south point", "at its northernmost": the verb and the noun of the place
  // say only that the row stood there.
  static const RE2 kBefore(
      R"(\b((?:reach|reaches|reached|hit|hits)\s+(?:its|their|the)|at\s+(?:its|their|the))\s+$)");
  static const RE2 kAfter(R"(^\s+(point|position|location|spot|extent)\b)");
  re2::StringPiece before_words;
  if (RE2::PartialMatch(text.substr(0, start), kBefore, &before_words)) {
    road.TakeIfFree(before_words);
  }
  re2::StringPiece after_words;
  if (RE2::PartialMatch(text.substr(end), kAfter, &after_words)) road.TakeIfFree(after_words);
  choices.measures = {Measure{.column = figure->name, .agg = low ? "min" : "max", .from = "user"}};
  road.measure_at.emplace_back(figure->name, start);
  out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” is the ",
                             low ? "smallest " : "largest ", figure->name));
}

}  // namespace ks::answer::internal
