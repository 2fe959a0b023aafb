// Passive verbs of counting people over a table of combinations: the rows were made by counting
// (a survey, a census, interviews), so "how many residents were surveyed" asks the same sum as
// "how many residents were there".
#include "answer/reader_counting_verbs.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_combination_counts.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {

void TakeCountingVerbOfCombinations(Road& road, const VTable* table) {
  // The noun counted right after "how many", then the passive verb; nothing else between.
  static const RE2 kCounted(
      R"(\bhow\s+many\s+([a-z][a-z ]*?)\s+(?:were|was|are|is|have\s+been|has\s+been|had\s+been)\s+)"
      R"((surveyed|counted|interviewed|asked|polled|recorded|questioned|sampled)\b)");
  if (table == nullptr || road.lowered.find("many") == std::string::npos) return;
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || choices.measures.front().agg != "sum") return;
  re2::StringPiece noun, verb;
  if (!RE2::PartialMatch(road.lowered, kCounted, &noun, &verb)) return;
  const std::vector<const VColumn*> counts = CombinationCountColumns(*table);
  const bool sums_count = std::any_of(counts.begin(), counts.end(), [&](const VColumn* column) {
    return EqualFold(column->name, choices.measures.front().column);
  });
  const ByteSpan noun_span = road.SpanOf(noun);
  const ByteSpan verb_span = road.SpanOf(verb);
  for (size_t at = noun_span.start; at < noun_span.end; ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return;
  }
  if (!sums_count || !road.Free(verb_span.start, verb_span.end)) return;
  road.Take(verb_span.start, verb_span.end);
}

}  // namespace ks::answer::internal
