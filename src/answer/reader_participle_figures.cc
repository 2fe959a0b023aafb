// A number column named by what people are ("Unemployed", "insured") counts those people for
// each row: over rows that are years or dates, "how many were unemployed" is that column, and
// "people" names no column of its own.
#include "answer/reader_participle_figures.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The visible number column whose name, in words, is `word`; null when none or several.
const VColumn* NumberColumnNamed(const VTable& table, std::string_view word) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return !column.hidden && column.kind == "number" && column.role != "id" &&
           Words(column.name) == word;
  });
}

// True when the hits taken name `column`, and each lies inside `span`: the figure was read from
// those words alone (the word for people over a population column).
bool NamedByWordsAlone(const std::vector<Hit>& accepted, std::string_view column, ByteSpan span) {
  bool named = false;
  for (const Hit& hit : accepted) {
    if (hit.term == nullptr || hit.term->col == nullptr ||
        !EqualFold(hit.term->col->name, column)) {
      continue;
    }
    if (hit.a < span.start || hit.b > span.end) return false;
    named = true;
  }
  return named;
}

}  // namespace

void ReadFigureOfPeopleParticiple(Road& road, const VTable* table,
                                  const std::vector<Hit>& accepted) {
  // The participle or adjective closes the noun phrase: a word ending as a participle does, or
  // one of the few adjectives of people's state said so.
  static const RE2 kHowMany(
      R"(\bhow\s+many\s+(?:(people|persons|individuals|workers)\s+)?(?:were|was|are|is)\s+)"
      R"(([a-z]+ed|employed|unemployed|alive|dead|homeless)\b)");
  static const RE2 kNumber(
      R"(\b(?:the\s+)?(?:(average|mean|total)\s+)?number\s+(?:of\s+(people|persons|individuals|workers)\s+)?)"
      R"(([a-z]+ed|employed|unemployed|alive|dead|homeless)\b)");
  if (table == nullptr || (road.lowered.find("many") == std::string::npos &&
                           road.lowered.find("number") == std::string::npos)) {
    return;
  }
  re2::StringPiece agg_word, people, word;
  const bool how_many = RE2::PartialMatch(road.lowered, kHowMany, &people, &word);
  if (!how_many && !RE2::PartialMatch(road.lowered, kNumber, &agg_word, &people, &word)) return;
  const VColumn* column = NumberColumnNamed(*table, std::string_view(word.data(), word.size()));
  if (column == nullptr || !KeptOverTime(*table)) return;

  Choices& choices = road.out.choices;
  if (choices.top || choices.having || choices.measures.size() > 1 || choices.compare) return;
  // Grouped by the column, with the rows counted or a figure read from the word for people only
  // ("people" over a population column): the reading took the column's name for a category.
  const auto from_people_only = [&](const Measure& measure) {
    if (measure.column == "*") return measure.agg == "count";
    if (people.empty()) return false;
    return NamedByWordsAlone(accepted, measure.column, road.SpanOf(people));
  };
  const bool grouped_by_it =
      choices.groupings.size() == 1 && EqualFold(choices.groupings.front().column, column->name) &&
      (choices.measures.empty() || from_people_only(choices.measures.front()));
  const bool sums_it = choices.groupings.empty() && choices.measures.size() == 1 &&
                       EqualFold(choices.measures.front().column, column->name);
  if (!grouped_by_it && !sums_it) return;
  const bool filtered_on_it =
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return EqualFold(filter.column, column->name); });
  if (filtered_on_it) return;

  const std::string_view said_agg(agg_word.data(), agg_word.size());
  const std::string agg = said_agg == "average" || said_agg == "mean" ? "avg" : "sum";
  // An average already read from a word elsewhere stays the reading's own.
  if (sums_it && choices.measures.front().agg != "sum" && choices.measures.front().agg != agg) {
    return;
  }
  if (grouped_by_it && !choices.measures.empty() && choices.measures.front().column != "*") {
    // The word for people heads this figure; the column it also names stays unused rightly.
    road.figure_heads.push_back(table->Column(choices.measures.front().column));
  }
  choices.groupings.clear();
  road.out.group_at.clear();
  choices.measures = {Measure{.column = column->name, .agg = agg, .from = "user"}};
  choices.output = "number";
  road.out.wants_rank = false;
  road.TakeIfFree(word);
  if (!agg_word.empty()) road.TakeIfFree(agg_word);
  road.out.hints.push_back(StrCat("“", std::string_view(word.data(), word.size()),
                                  "” is the figure of ", column->name, " for each period"));
}

void ReadRankOfPeopleParticiple(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  static const RE2 kMost(
      R"(\b(?:most|fewest|least|(?:highest|lowest|largest|smallest|greatest)\s+number\s+of)\s+)"
      R"((people|persons|individuals|workers)\s+(?:who\s+(?:were|was)\s+)?)"
      R"(([a-z]+ed|employed|unemployed|alive|dead|homeless)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.top || choices.having || choices.compare ||
      choices.measures.size() != 1 || choices.groupings.size() != 2) {
    return;
  }
  re2::StringPiece people, word;
  if (!RE2::PartialMatch(road.lowered, kMost, &people, &word)) return;
  const VColumn* column = NumberColumnNamed(*table, std::string_view(word.data(), word.size()));
  if (column == nullptr || !KeptOverTime(*table)) return;
  const auto ranked = std::find_if(
      choices.groupings.begin(), choices.groupings.end(),
      [&](const Grouping& grouping) { return EqualFold(grouping.column, column->name); });
  if (ranked == choices.groupings.end()) return;
  const bool filtered_on_it =
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return EqualFold(filter.column, column->name); });
  if (filtered_on_it) return;
  // The figure ranked came from the word for people alone (a population column, or the rows
  // counted): the participle says which of the people are meant, and its column is the figure.
  const Measure& measure = choices.measures.front();
  if (measure.column != "*") {
    if (!NamedByWordsAlone(accepted, measure.column, road.SpanOf(people))) return;
    road.figure_heads.push_back(table->Column(measure.column));
  } else if (measure.agg != "count") {
    return;
  }
  road.out.group_at.erase(ranked->column);
  choices.groupings.erase(ranked);
  choices.measures = {Measure{.column = column->name, .agg = "sum", .from = "user"}};
  road.TakeIfFree(word);
  road.out.hints.push_back(StrCat("“", std::string_view(word.data(), word.size()),
                                  "” is the figure of ", column->name, " for each period"));
}

}  // namespace ks::answer::internal
