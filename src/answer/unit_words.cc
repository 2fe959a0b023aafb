#include "answer/unit_words.h"

#include <algorithm>
#include <iterator>

#include "answer/unit_names.h"

namespace ks::answer {
namespace {

struct UnitSpelling {
  std::string_view said;
  std::string_view unit;
};

// Spellings people and files use for each unit. Money is left out: a price with no currency in
// its name may be kept in any. A "pct" is a unit of its own: files keep one as often as a
// fraction (0.05) as a percent, so "in percent" is not sure to be its form.
constexpr UnitSpelling kSpellings[] = {
    {"km", "km"},
    {"kms", "km"},
    {"kilometre", "km"},
    {"kilometres", "km"},
    {"kilometer", "km"},
    {"kilometers", "km"},
    {"metre", "m"},
    {"metres", "m"},
    {"meter", "m"},
    {"meters", "m"},
    {"cm", "cm"},
    {"centimetre", "cm"},
    {"centimetres", "cm"},
    {"centimeter", "cm"},
    {"centimeters", "cm"},
    {"mm", "mm"},
    {"millimetre", "mm"},
    {"millimetres", "mm"},
    {"millimeter", "mm"},
    {"millimeters", "mm"},
    {"mi", "mi"},
    {"mile", "mi"},
    {"miles", "mi"},
    {"ft", "ft"},
    {"feet", "ft"},
    {"foot", "ft"},
    {"inch", "in"},
    {"inches", "in"},
    {"kg", "kg"},
    {"kgs", "kg"},
    {"kilogram", "kg"},
    {"kilograms", "kg"},
    {"kilo", "kg"},
    {"kilos", "kg"},
    {"gram", "g"},
    {"grams", "g"},
    {"gramme", "g"},
    {"grammes", "g"},
    {"mg", "mg"},
    {"milligram", "mg"},
    {"milligrams", "mg"},
    {"lb", "lb"},
    {"lbs", "lb"},
    {"pound", "lb"},
    {"pounds", "lb"},
    {"ton", "t"},
    {"tons", "t"},
    {"tonne", "t"},
    {"tonnes", "t"},
    {"ms", "ms"},
    {"msec", "ms"},
    {"millisecond", "ms"},
    {"milliseconds", "ms"},
    {"sec", "s"},
    {"secs", "s"},
    {"second", "s"},
    {"seconds", "s"},
    {"minute", "min"},
    {"minutes", "min"},
    {"hour", "h"},
    {"hours", "h"},
    {"hr", "h"},
    {"hrs", "h"},
    {"ml", "ml"},
    {"litre", "l"},
    {"litres", "l"},
    {"liter", "l"},
    {"liters", "l"},
    {"kwh", "kwh"},
    {"mwh", "mwh"},
    {"gwh", "gwh"},
    {"mph", "mph"},
    {"kmh", "kmh"},
    {"knot", "kn"},
    {"knots", "kn"},
    {"kts", "kn"},
    {"bbl", "bbl"},
    {"barrel", "bbl"},
    {"barrels", "bbl"},
    {"percent", "percent"},
    {"percentage", "percent"},
    {"pct", "pct"},
    {"celsius", "celsius"},
    {"fahrenheit", "fahrenheit"},
};

// Short forms that name a unit only as the last word of a figure's name ("body mass g",
// "running time min", "viewers m").
constexpr UnitSpelling kEndingSpellings[] = {{"m", "m"},      {"g", "g"}, {"min", "min"},
                                             {"mins", "min"}, {"s", "s"}, {"h", "h"}};

struct TimeWord {
  std::string_view said;
  double seconds;
};

// Short forms that are units only after a figure's name ("min", "s") count here too: said
// right after a bound on a length of time, they can name nothing else.
constexpr TimeWord kTimeWords[] = {
    {"ms", 0.001},
    {"msec", 0.001},
    {"millisecond", 0.001},
    {"milliseconds", 0.001},
    {"s", 1},
    {"sec", 1},
    {"secs", 1},
    {"second", 1},
    {"seconds", 1},
    {"min", 60},
    {"mins", 60},
    {"minute", 60},
    {"minutes", 60},
    {"h", 3600},
    {"hr", 3600},
    {"hrs", 3600},
    {"hour", 3600},
    {"hours", 3600},
    {"day", 86400},
    {"days", 86400},
    {"week", 604800},
    {"weeks", 604800},
};

}  // namespace

std::optional<double> SecondsOfTimeWord(std::string_view word) {
  for (const TimeWord& time : kTimeWords) {
    if (time.said == word) return time.seconds;
  }
  return std::nullopt;
}

std::vector<std::string_view> SplitOnBlanks(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(text.find_first_of(" \t", start), text.size());
    parts.push_back(text.substr(start, end - start));
    at = end;
  }
  return parts;
}

std::string_view UnitSaid(std::string_view word) {
  const auto found =
      std::find_if(std::begin(kSpellings), std::end(kSpellings),
                   [&](const UnitSpelling& spelling) { return spelling.said == word; });
  return found == std::end(kSpellings) ? std::string_view() : found->unit;
}

namespace {

// The unit of a short form a heading puts in brackets ("(g)", "[min]"), where it can name
// nothing else; empty otherwise.
std::string_view BracketedShortUnit(std::string_view part) {
  if (part.size() < 3 || !((part.front() == '(' && part.back() == ')') ||
                           (part.front() == '[' && part.back() == ']'))) {
    return {};
  }
  const std::string_view inside = part.substr(1, part.size() - 2);
  for (const UnitSpelling& spelling : kEndingSpellings) {
    if (inside == spelling.said) return spelling.unit;
  }
  return {};
}

void AddUnit(std::vector<std::string_view>& units, std::string_view unit) {
  if (!unit.empty() && std::find(units.begin(), units.end(), unit) == units.end()) {
    units.push_back(unit);
  }
}

}  // namespace

std::vector<std::string_view> NameUnits(std::string_view said_words) {
  std::vector<std::string_view> units;
  for (const std::string_view part : SplitOnBlanks(said_words)) {
    AddUnit(units, BracketedShortUnit(part));
  }
  // Headings put their unit in brackets ("weight (lb)", "distance [km]"): read as blanks.
  std::string unbracketed(said_words);
  std::ranges::replace_if(
      unbracketed, [](char c) { return c == '(' || c == ')' || c == '[' || c == ']'; }, ' ');
  const std::vector<std::string_view> parts = SplitOnBlanks(unbracketed);
  std::string words;
  for (const std::string_view part : parts) {
    if (!words.empty()) words.push_back(' ');
    words.append(part);
  }
  for (const std::string_view part : parts) AddUnit(units, UnitSaid(part));
  // A short form counts only where the name's own ending is a unit ("body mass g").
  if (!parts.empty() && !WordsWithoutUnit(words).empty()) {
    for (const UnitSpelling& spelling : kEndingSpellings) {
      if (parts.back() == spelling.said) AddUnit(units, spelling.unit);
    }
  }
  return units;
}

}  // namespace ks::answer
