// The table's one figure, where a bound or a comparative said with no column's name is on it:
// "how many were below 800" over a table of speeds numbered by run and by experiment. A column
// that numbers the rows in turn, a year, an identifier or places in a ranking with ties ("T3")
// measures nothing, so it is passed over.
// A noun of measuring said after the figure's name ("speed measurement", "temperature
// readings"), before a bound on the one figure ("measurements below 800") or alone over it ("the
// highest average measurement") says only that figure's values.
#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/text_rank_forms.h"
#include "answer/unit_words.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The nouns that say a figure's values and nothing of their own.
constexpr std::string_view kMeasuringNoun =
    R"((measurements?|readings?|values?|observations?|figures?))";

std::string_view SingularOf(std::string_view word) {
  return word.ends_with('s') ? word.substr(0, word.size() - 1) : word;
}

// True when no visible column's name holds `noun` (or its singular) as a word: a column
// "Reading" makes "reading" a name of its own.
bool NamesNoColumn(const VTable& table, std::string_view noun) {
  const std::string_view singular = SingularOf(noun);
  return std::ranges::none_of(table.Columns(), [&](const VColumn& column) {
    if (column.hidden) return false;
    const std::vector<std::string_view> words = SplitOnBlanks(column.words);
    return std::ranges::any_of(words,
                               [&](std::string_view word) { return SingularOf(word) == singular; });
  });
}

}  // namespace

const VColumn* OnlyMeasuredFigure(const VTable& table, const VColumn* besides) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return &column != besides && !column.hidden && column.kind == "number" && column.role != "id" &&
           !YearNumber(column) && !NumbersInTurn(column) && column.text_number != kTiedRankUnit;
  });
}

bool WithinKnownSpread(const VColumn& figure, double value) {
  return (!figure.least || value >= *figure.least) && (!figure.most || value <= *figure.most);
}

bool HasYearNumber(const VTable& table) {
  return std::ranges::any_of(table.Columns(),
                             [](const VColumn& column) { return YearNumber(column); });
}

void TakeMeasuringNounBefore(Road& road, const VTable& table, size_t at) {
  static const RE2 kBefore(
      StrCat(R"(\b)", kMeasuringNoun, R"(\s+(?:(?:that|which)\s+)?(?:(?:is|are|was|were)\s+)?$)"));
  re2::StringPiece noun;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kBefore, &noun)) return;
  if (!NamesNoColumn(table, std::string_view(noun.data(), noun.size()))) return;
  road.TakeIfFree(noun);
}

void TakeMeasuringNounsOfFigures(Road& road, const VTable* table) {
  if (table == nullptr || road.figures.empty()) return;
  static const RE2 kWord(StrCat(R"(\b)", kMeasuringNoun, R"(\b)"));
  if (!RE2::PartialMatch(road.lowered, kWord)) return;
  static const RE2 kAfter(StrCat(R"(^\s+)", kMeasuringNoun, R"(\b)"));
  for (const Road::Figure& figure : road.figures) {
    const VColumn* column = table->Column(figure.column);
    if (column == nullptr || column->kind != "number") continue;
    re2::StringPiece noun;
    const re2::StringPiece rest(road.lowered.data() + figure.end, road.lowered.size() - figure.end);
    if (!RE2::PartialMatch(rest, kAfter, &noun) ||
        !NamesNoColumn(*table, std::string_view(noun.data(), noun.size()))) {
      continue;
    }
    road.TakeIfFree(noun);
  }
}

void ReadRangeOnOnlyFigure(Road& road, const VTable* table) {
  if (table == nullptr || road.lowered.find("between") == std::string::npos) return;
  static const RE2 kRange(R"(\b(between)\s+(\d[\d,]*(?:\.\d+)?)\s+and\s+(\d[\d,]*(?:\.\d+)?)\b)");
  re2::StringPiece between, low_said, high_said;
  if (!RE2::PartialMatch(road.lowered, kRange, &between, &low_said, &high_said)) return;
  // A figure named, or one added up or averaged, may be what the range is on; so may a year
  // over a table of years or dates.
  static const RE2 kAddedUp(R"(\b(?:average|avg|mean|median|total|sum|overall|combined)\b)");
  if (!road.figures.empty() || RE2::PartialMatch(road.lowered, kAddedUp)) return;
  const size_t word_at = road.OffsetOf(between);
  const size_t end = road.OffsetOf(high_said) + high_said.size();
  if (!road.Free(word_at, end)) return;
  const std::optional<double> low = NumberOf(std::string_view(low_said.data(), low_said.size()));
  const std::optional<double> high = NumberOf(std::string_view(high_said.data(), high_said.size()));
  if (!low || !high || *low >= *high) return;
  const VColumn* figure = OnlyMeasuredFigure(*table, nullptr);
  if (figure == nullptr || !WithinKnownSpread(*figure, *low) ||
      !WithinKnownSpread(*figure, *high) || !NumberEndsCondition(road, end)) {
    return;
  }
  if ((MayBeYear(*low) || MayBeYear(*high)) &&
      (!table->DateColumns().empty() || HasYearNumber(*table))) {
    return;
  }
  road.Take(word_at, end);
  TakeMeasuringNounBefore(road, *table, word_at);
  road.out.choices.filters.push_back(Filter{.column = figure->name,
                                            .op = "between",
                                            .values = {JsonNumber(*low), JsonNumber(*high)},
                                            .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(word_at, end - word_at),
                                  "” is a condition on ", figure->name,
                                  ", the table's only figure"));
}

void ReadMeasuringNounAsOnlyFigure(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.measures.empty()) return;
  static const RE2 kWord(StrCat(R"(\b)", kMeasuringNoun, R"(\b)"));
  // A count counts the rows, each a measurement; it asks for no figure.
  static const RE2 kCounts(R"(\b(?:how\s+many|number\s+of|count|counts|counted)\b)");
  if (!RE2::PartialMatch(road.lowered, kWord) || RE2::PartialMatch(road.lowered, kCounts)) return;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece noun;
  std::optional<size_t> start;
  size_t end = 0;
  while (RE2::FindAndConsume(&rest, kWord, &noun)) {
    const size_t at = road.OffsetOf(noun);
    if (!road.Free(at, at + noun.size())) continue;
    // Said twice, the nouns may be of different things.
    if (start) return;
    start = at;
    end = at + noun.size();
  }
  if (!start || !NamesNoColumn(*table, road.lowered.substr(*start, end - *start))) return;
  const VColumn* figure = OnlyMeasuredFigure(*table, nullptr);
  // Columns that number the rows ("experiment 2") may be named; the figure itself may not.
  if (figure == nullptr || std::ranges::any_of(road.figures, [&](const Road::Figure& said) {
        return said.column == figure->name;
      })) {
    return;
  }
  road.Take(*start, end);
  // "the average measurement": the aggregation said right before the noun is the figure's.
  std::string agg = TakeAggregationBefore(road, *start);
  if (agg.empty()) agg = "sum";
  choices.measures = {Measure{.column = figure->name, .agg = agg, .from = "user"}};
  road.measure_at.emplace_back(figure->name, *start);
  road.figures.push_back({.start = *start, .end = end, .column = figure->name});
  road.out.hints.push_back(StrCat("“", road.question.substr(*start, end - *start),
                                  "” are the values of ", figure->name,
                                  ", the table's only figure"));
}

}  // namespace ks::answer::internal
