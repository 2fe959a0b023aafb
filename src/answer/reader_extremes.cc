// The most and the least: "what type has the most devices" asks which type, as "which" does, and
// "what was the highest attendance" asks for the largest single figure, not a total.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The opening of a question asking for one figure at its extreme, with the rank word as the
// first group (asked) or the second (bare); it must end right where the measure's column is named
// ("what was the least number of points", "what's the top attendance"). Said bare, only a word that
// cannot ask who has the most stands for the figure ("highest price of GOOG", but not "most
// goals"). A word that says the kind of figure ("longest") is said before a figure of that kind
// ("the longest beak length"); "fastest" and "oldest" are left out, since the fastest time and
// the oldest year are the least.
const RE2& ExtremeOpening() {
  static const RE2 kPattern(
      R"(^\s*(?:what(?:'s|\s+is|\s+was|\s+are|\s+were)\s+the\s+(highest|largest|biggest|greatest|most|top|maximum|lowest|smallest|least|fewest|minimum|longest|tallest|heaviest|deepest|widest|shortest|lightest)|(?:the\s+)?(highest|largest|biggest|greatest|maximum|lowest|smallest|minimum|longest|tallest|heaviest|deepest|widest|shortest|lightest))\s+(?:(?:number|amount|total)\s+of\s+(?:the\s+)?)?$)");
  return kPattern;
}

bool LowWord(std::string_view word) {
  return word == "lowest" || word == "smallest" || word == "least" || word == "fewest" ||
         word == "minimum" || word == "shortest" || word == "lightest";
}

}  // namespace

bool WhatNamesGrouping(const Road& road) {
  return std::any_of(road.out.group_at.begin(), road.out.group_at.end(), [&](const auto& entry) {
    const std::string prefix = PrefixBefore(road, entry.second);
    if (prefix == "what" || prefix.ends_with(" what")) return true;
    // "the country to win the most medals is?": one thing, named in the singular to open with.
    if (prefix != "the" || road.lowered.find_first_not_of(' ') != entry.second - 4) return false;
    const size_t end = road.lowered.find_first_of(" ?", entry.second);
    const std::string_view noun =
        std::string_view(road.lowered).substr(entry.second, end - entry.second);
    return !noun.empty() && !noun.ends_with('s');
  });
}

void ReadExtremeFigure(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || choices.output != "number" || !choices.groupings.empty() || choices.top ||
      !out.shortcut.empty() || out.wants_share || out.wants_change || choices.compare ||
      choices.measures.size() != 1 || road.measure_at.size() != 1) {
    return;
  }
  Measure& measure = choices.measures.front();
  const VColumn* column = table->Column(measure.column);
  // A sum is what a column gets when no word said otherwise; any other was asked for.
  if (column == nullptr || column->kind != "number" || measure.agg != "sum" ||
      road.measure_at.front().first != measure.column) {
    return;
  }
  const size_t at = StartOfRowNounBefore(road, *table, road.measure_at.front().second);
  re2::StringPiece asked;
  re2::StringPiece bare;
  if (!RE2::FullMatch(re2::StringPiece(road.lowered.data(), at), ExtremeOpening(), &asked, &bare)) {
    return;
  }
  const re2::StringPiece word = asked.empty() ? bare : asked;
  const size_t start = road.OffsetOf(word);
  if (!road.Free(start, start + word.size())) return;
  road.Take(start, start + word.size());
  const bool low = LowWord(std::string_view(word.data(), word.size()));
  measure.agg = low ? "min" : "max";
  out.hints.push_back(StrCat("“", road.question.substr(start, word.size()), "” asks for the ",
                             low ? "smallest" : "largest", " single ", column->name));
}

}  // namespace ks::answer::internal
