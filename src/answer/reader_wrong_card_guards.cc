// Readings that would give a confident card for another thing than the one asked, each declined:
// a count of the kinds of a thing taken for the things ("how many species" over species_group),
// a total of a figure said only as a participle of the rows ("delayed flights from ORD"), groups
// that repeat ranked by the sum of a level (a population, a rate, a magnitude) whose own
// superlative was asked ("which country has the highest population" over countries by year),
// and a ranking that names a row where a yes or no was asked ("did A write more titles than B").
#include <absl/container/flat_hash_set.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A group's rows on average before its largest single figure and its total part ways.
constexpr int64_t kRowsPerRepeatedGroup = 2;

// Words of a column's name that say it holds kinds of a thing, not the things themselves.
bool KindWord(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kKinds = {
      "group", "type", "category", "class", "kind", "family", "genre", "tier", "band", "bracket"};
  return kKinds.contains(Singular(word));
}

bool SaysWord(std::string_view lowered, const std::string& singular) {
  for (const std::string& part : LowerWordsOf(lowered)) {
    if (Singular(part) == singular) return true;
  }
  return false;
}

// Words of a figure's name that say each row holds a level of its own, which adding up over
// rows makes no sense of: a population, a rate, a price, a magnitude.
bool NamesALevelFigure(const VColumn& column) {
  static const absl::flat_hash_set<std::string_view> kLevels = {
      "population", "pop", "rate", "ratio", "price", "temperature", "temp", "magnitude", "mag",
      "level", "index", "score", "rating", "fertility", "expectancy", "expect", "depth", "height",
      "weight", "age", "density", "percent", "pct", "percentage",
      // Kept per event (a flight's delay, a call's duration): their sum over a group's many
      // events is no highest delay.
      "delay", "duration", "latency", "speed"};
  const std::vector<std::string> words = LowerWordsOf(Words(column.name));
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& word) { return kLevels.contains(word); });
}

}  // namespace

bool CountsKindsForThings(const Road& road, const VTable& table) {
  return std::any_of(road.out.choices.measures.begin(), road.out.choices.measures.end(),
                     [&](const Measure& measure) {
                       if (measure.agg != "count_distinct") return false;
                       const VColumn* column = table.Column(measure.column);
                       if (column == nullptr) return false;
                       const std::vector<std::string> words = LowerWordsOf(Words(column->name));
                       if (words.size() < 2 || !KindWord(words.back())) return false;
                       return !SaysWord(road.lowered, Singular(words.back()));
                     });
}

bool SumsParticipleOfRows(const Road& road, const VTable& table) {
  static const RE2 kTotalAsked(
      R"(\b(?:total|totals|sum|summed|how\s+much|combined|altogether|overall|add(?:ed)?\s+up|)"
      R"(in\s+all|aggregate)\b)");
  if (RE2::PartialMatch(road.lowered, kTotalAsked)) return false;
  return std::any_of(
      road.out.choices.measures.begin(), road.out.choices.measures.end(),
      [&](const Measure& measure) {
        if (measure.agg != "sum") return false;
        const VColumn* column = table.Column(measure.column);
        if (column == nullptr) return false;
        const std::vector<std::string> words = LowerWordsOf(Words(column->name));
        if (words.empty()) return false;
        const std::string& head = words.back();
        // The figure's own noun said anywhere ("the delay of flights") names the figure.
        if (SaysWord(road.lowered, Singular(head))) return false;
        // "delayed flights": the participle of the figure's noun before a plural.
        const RE2 participle(StrCat(R"(\b)", RE2::QuoteMeta(head), R"((?:ed|d)\s+\w+s\b)"));
        return RE2::PartialMatch(road.lowered, participle);
      });
}

bool RanksRepeatedGroupsBySumOfALevel(const Road& road, const VTable& table) {
  static const RE2 kTotalAsked(
      R"(\b(?:total|totals|sum|summed|combined|altogether|overall|add(?:ed)?\s+up|in\s+all|)"
      R"(aggregate|cumulative|most|fewest|least)\b)");
  // "the highest population", "the largest magnitude": a superlative of the figure itself.
  static const RE2 kLevelSuperlative(
      R"(\b(?:highest|largest|biggest|greatest|lowest|smallest|strongest|weakest)\s+$)");
  const Choices& choices = road.out.choices;
  if ((!road.out.wants_rank && choices.output != "ranking") || choices.groupings.size() != 1 ||
      choices.measures.size() != 1 || choices.measures.front().agg != "sum" ||
      RE2::PartialMatch(road.lowered, kTotalAsked)) {
    return false;
  }
  // A condition or a period may keep one row of each group ("in 2005" over countries by year),
  // where the sum is that row's figure.
  if (!choices.filters.empty() || choices.period) return false;
  const VColumn* figure = table.Column(choices.measures.front().column);
  if (figure == nullptr || !NamesALevelFigure(*figure)) return false;
  const VColumn* groups = table.Column(choices.groupings.front().column);
  // A group on one row has the same sum as its one figure: only repeated groups add up.
  if (groups == nullptr || groups->distinct <= 0 || groups->filled <= 0 ||
      groups->distinct >= groups->filled) {
    return false;
  }
  return std::any_of(road.measure_at.begin(), road.measure_at.end(), [&](const auto& said) {
    if (said.first != choices.measures.front().column || said.second > road.lowered.size()) {
      return false;
    }
    return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), said.second), kLevelSuperlative);
  });
}

bool RanksRepeatedGroupsByOneRowForMost(const Road& road, const VTable& table) {
  // "the most goals": a plural said as an amount, right before the figure's words; "the least
  // altitude" asks for a level, whose lowest is one row's.
  static const RE2 kMostBefore(R"(\b(?:most|fewest|least)\s+$)");
  static const RE2 kPluralAfter(R"(^\s*(?:[a-z]+\s+)?([a-z]+s)\b)");
  // "in a single game", "in one match": the best row was asked.
  static const RE2 kOneRow(
      R"(\b(?:single|one|a|any)\s+(?:game|match|race|season|year|day|row|event|outing)\b)");
  if (RE2::PartialMatch(road.lowered, kOneRow)) return false;
  for (const size_t at : RepeatedGroupsRankedByOneRowAt(road, table)) {
    re2::StringPiece plural;
    if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kMostBefore) &&
        RE2::PartialMatch(re2::StringPiece(road.lowered).substr(at), kPluralAfter, &plural) &&
        Singular(std::string_view(plural.data(), plural.size())) !=
            std::string_view(plural.data(), plural.size())) {
      return true;
    }
  }
  return false;
}

std::vector<size_t> RepeatedGroupsRankedByOneRowAt(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if ((!road.out.wants_rank && choices.output != "ranking") || choices.groupings.size() != 1 ||
      choices.measures.size() != 1 ||
      (choices.measures.front().agg != "max" && choices.measures.front().agg != "min") ||
      road.superlative_of_row) {
    return {};
  }
  const VColumn* groups = table.Column(choices.groupings.front().column);
  // A group on one row has one figure: only groups of several rows each give a largest and a
  // total apart; a list of things that repeats a name now and then names the things.
  if (groups == nullptr || groups->distinct <= 0 || groups->filled <= 0 ||
      groups->distinct * kRowsPerRepeatedGroup > groups->filled) {
    return {};
  }
  std::vector<size_t> said_at;
  for (const auto& [column, at] : road.measure_at) {
    if (column == choices.measures.front().column && at <= road.lowered.size()) {
      said_at.push_back(at);
    }
  }
  return said_at;
}

bool RanksForAYesOrNo(const Road& road) {
  static const RE2 kYesOrNo(R"(^\s*(?:did|does|do|is|was|were|are|has|have|had)\b)");
  static const RE2 kThan(R"(\bthan\b)");
  static const RE2 kOptions(R"(\bor\b)");
  const Choices& choices = road.out.choices;
  return choices.output == "ranking" && choices.top.has_value() &&
         RE2::PartialMatch(road.lowered, kYesOrNo) && RE2::PartialMatch(road.lowered, kThan) &&
         !RE2::PartialMatch(road.lowered, kOptions);
}

}  // namespace ks::answer::internal
