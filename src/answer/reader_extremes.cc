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
// ("what was the least number of points", "what's the top attendance", "which is the least
// displacement"). Said bare, only a word that
// cannot ask who has the most stands for the figure ("highest price of GOOG", but not "most
// goals"). A word that says the kind of figure ("longest") is said before a figure of that kind
// ("the longest beak length"); "fastest" and "oldest" are left out, since the fastest time and
// the oldest year are the least.
const RE2& ExtremeOpening() {
  // A place below the extreme may stand before the word ("the second highest"), as
  // TakeRankedPlace took it already.
  static const RE2 kPattern(StrCat(
      R"(^\s*(?:(?:what(?:'s|\s+is|\s+was|\s+are|\s+were)|which\s+(?:is|was))\s+the\s+)",
      OptionalPlaceOrdinal(),
      R"((highest|largest|biggest|greatest|most|top|maximum|lowest|smallest|least|fewest|minimum|longest|tallest|heaviest|deepest|widest|shortest|lightest)|(?:the\s+)?)",
      OptionalPlaceOrdinal(),
      R"((highest|largest|biggest|greatest|maximum|lowest|smallest|minimum|longest|tallest|heaviest|deepest|widest|shortest|lightest))\s+(?:(?:number|amount|total)\s+of\s+(?:the\s+)?)?$)"));
  return kPattern;
}

bool LowWord(std::string_view word) {
  return word == "lowest" || word == "smallest" || word == "least" || word == "fewest" ||
         word == "minimum" || word == "shortest" || word == "lightest";
}

// True when the one grouping is the rows' own noun said after the figure ("the highest power of
// the cards", "the highest life value on any leader card"): the noun names the rows the figure
// is over, not things to rank by their total. Only words read already (the values that keep
// some rows) may stand between the quantifier and the noun.
bool RowsNamedAfterFigure(const Road& road, const Road::Figure& figure) {
  const Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || !choices.groupings.front().grain.empty() || choices.sort ||
      choices.output != "ranking") {
    return false;
  }
  const auto grouped = road.out.group_at.find(choices.groupings.front().column);
  if (grouped == road.out.group_at.end() || grouped->second <= figure.end) return false;
  const size_t noun_at = grouped->second;
  const bool row_noun = std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                                    [&](const auto& span) { return span.first == noun_at; });
  if (!row_noun) return false;
  static const RE2 kQuantifier(
      R"(^(?:\s+values?)?\s+(?:of|on|in|for|among|across|from)\s+(?:(?:any|all|the|a|an|every)\s+)?(?:(?:one|single)\s+)?)");
  const std::string_view between =
      std::string_view(road.lowered).substr(figure.end, noun_at - figure.end);
  re2::StringPiece rest(between.data(), between.size());
  if (!RE2::Consume(&rest, kQuantifier)) return false;
  // What stays before the noun must all have been read ("leader" as a value of card_type).
  const size_t rest_at = road.OffsetOf(rest);
  for (size_t at = rest_at; at < noun_at; ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return false;
  }
  return true;
}

// "the largest net loss (lowest net income)": the figure asked for, named in brackets with its
// own extreme word, restates a few words before it that name no column. Takes the restated
// words with their extreme word and returns the bracket's extreme word; empty when not so.
re2::StringPiece RestatedInBrackets(Road& road, size_t at, const Road::Figure& figure) {
  static const RE2 kInside(
      R"(\(\s*(highest|largest|biggest|greatest|maximum|lowest|smallest|least|minimum)\s+$)");
  static const RE2 kOutside(
      R"(^\s*(?:what(?:'s|\s+is|\s+was)\s+the\s+|the\s+)?((?:highest|largest|biggest|greatest|maximum|lowest|smallest|least|minimum)\s+[a-z]+(?:\s+[a-z]+){0,2})\s*$)");
  static const RE2 kClosing(R"(^\s*\))");
  const std::string_view lowered = road.lowered;
  re2::StringPiece inside;
  re2::StringPiece outside;
  const std::string_view after = lowered.substr(figure.end);
  if (!RE2::PartialMatch(re2::StringPiece(lowered.data(), at), kInside, &inside) ||
      !RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kClosing)) {
    return {};
  }
  const size_t open = lowered.rfind('(', road.OffsetOf(inside));
  if (!RE2::FullMatch(re2::StringPiece(lowered.data(), open), kOutside, &outside)) return {};
  const size_t outside_at = road.OffsetOf(outside);
  const size_t inside_at = road.OffsetOf(inside);
  if (!road.Free(outside_at, outside_at + outside.size()) ||
      !road.Free(inside_at, inside_at + inside.size())) {
    return {};
  }
  road.Take(outside_at, outside_at + outside.size());
  road.out.hints.push_back(
      StrCat("“", road.question.substr(outside_at, outside.size()), "” is said again in brackets"));
  return inside;
}

// True when `measure` is the average a column of prices or rates gets with no word asking for
// it: no word of an average stands anywhere in the question.
bool AveragedUnlessSaid(const Road& road, const VTable& table, const VColumn& column,
                        const Measure& measure) {
  static const RE2 kAverageWord(R"(\b(?:average|averages|averaged|avg|mean|typical)\b)");
  return measure.agg == "avg" && HoldsRates(&table, column) &&
         !RE2::PartialMatch(road.lowered, kAverageWord);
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
  if (table == nullptr || choices.top || !out.shortcut.empty() || out.wants_share ||
      out.wants_change || choices.compare || choices.measures.size() != 1 ||
      road.measure_at.size() != 1) {
    return;
  }
  Measure& measure = choices.measures.front();
  const VColumn* column = table->Column(measure.column);
  // A sum is what a column gets when no word said otherwise, an average a column of prices or
  // rates ("the lowest AMZN price"); any other was asked for.
  if (column == nullptr || column->kind != "number" ||
      (measure.agg != "sum" && !AveragedUnlessSaid(road, *table, *column, measure)) ||
      road.measure_at.front().first != measure.column) {
    return;
  }
  const size_t measure_at = road.measure_at.front().second;
  const auto figure = std::find_if(road.figures.begin(), road.figures.end(),
                                   [&](const Road::Figure& f) { return f.start == measure_at; });
  const bool rows_after = figure != road.figures.end() && RowsNamedAfterFigure(road, *figure);
  if (!rows_after && (choices.output != "number" || !choices.groupings.empty())) return;
  const size_t at = StartOfRowNounBefore(road, *table, measure_at);
  re2::StringPiece asked;
  re2::StringPiece bare;
  if (!rows_after && figure != road.figures.end() && choices.groupings.empty()) {
    asked = RestatedInBrackets(road, at, *figure);
  }
  if (asked.empty() &&
      !RE2::FullMatch(re2::StringPiece(road.lowered.data(), at), ExtremeOpening(), &asked, &bare) &&
      (rows_after || !choices.groupings.empty() ||
       !RE2::FullMatch(re2::StringPiece(road.lowered.data(), StartOfValueBefore(road, at)),
                       ExtremeOpening(), &asked, &bare))) {
    return;
  }
  const re2::StringPiece word = asked.empty() ? bare : asked;
  const size_t start = road.OffsetOf(word);
  if (!road.Free(start, start + word.size()) ||
      ExtentOfRowNumbers(std::string_view(word.data(), word.size()), *column)) {
    return;
  }
  road.Take(start, start + word.size());
  if (rows_after) {
    out.group_at.erase(choices.groupings.front().column);
    choices.groupings.clear();
    choices.output = "number";
    choices.output_from = "user";
    out.wants_rank = false;
    // "the highest life value": the word says only that the figure is a value.
    const size_t after = figure->end;
    static const RE2 kValue(R"(^\s+(values?)\b)");
    re2::StringPiece value;
    const std::string_view rest = std::string_view(road.lowered).substr(after);
    if (RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kValue, &value) &&
        road.Free(road.OffsetOf(value), road.OffsetOf(value) + value.size())) {
      road.Take(road.OffsetOf(value), road.OffsetOf(value) + value.size());
    }
  }
  const bool low = LowWord(std::string_view(word.data(), word.size()));
  measure.agg = low ? "min" : "max";
  out.hints.push_back(StrCat("“", road.question.substr(start, word.size()), "” asks for the ",
                             low ? "smallest" : "largest", " single ", column->name));
}

}  // namespace ks::answer::internal
