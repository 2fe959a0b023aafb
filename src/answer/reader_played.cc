// A row of a table of matches, races or tournaments is one occasion, so "when was the last match
// played" asks no more than when the last match was: once the reading asks for the earliest or
// latest time of the rows, the verb after their noun says only that each took place. It is kept
// where a column is named for the verb (a count headed "Played"), which it may ask for instead.
#include "answer/reader_played.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a visible column's name holds a word opening with the verb's stem ("Played",
// "Games played", "Host city"): the verb may name that column.
bool ColumnNamedForVerb(const VTable& table, std::string_view verb) {
  static const RE2 kStemOf(
      R"(^(play|held|hold|stag|contest|host|run|ran|compet|particip|enter|rac|took\s+part))");
  re2::StringPiece stem;
  if (!RE2::PartialMatch(re2::StringPiece(verb.data(), verb.size()), kStemOf, &stem)) return true;
  const std::string pattern = StrCat(R"(\b)", std::string_view(stem.data(), stem.size()));
  const RE2 opens(pattern);
  return std::ranges::any_of(table.Columns(), [&](const VColumn& column) {
    return !column.hidden && RE2::PartialMatch(column.words, opens);
  });
}

// True when the reading asks for one figure of the rows and nothing beside it: no grouping,
// ranking, shown column, place in the file or comparison.
bool OneFigureAlone(const Choices& choices) {
  return choices.measures.size() == 1 && choices.groupings.empty() && !choices.top &&
         choices.columns.empty() && !choices.row_place && !choices.compare;
}

// True when every letter or digit from `from` to the end is read already.
bool RestRead(const Road& road, size_t from) {
  for (size_t at = from; at < road.lowered.size(); ++at) {
    const char c = road.lowered[at];
    const bool word_byte = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (word_byte && road.Free(at, at + 1)) return false;
  }
  return true;
}

}  // namespace

void TakeVerbOfEdgeOccasion(Road& road, const VTable* table) {
  static const RE2 kEdgeOccasion(
      R"(\b(first|last|latest|earliest|final|most\s+recent)\s+([a-z]+)\s+)"
      R"((?:(?:was|were)\s+)?(played|held|staged|contested|hosted|run)\b)");
  if (table == nullptr) return;
  const Choices& choices = road.out.choices;
  if (!OneFigureAlone(choices)) return;
  const Measure& measure = choices.measures.front();
  const VColumn* time = table->Column(measure.column);
  if ((measure.agg != "min" && measure.agg != "max") || time == nullptr ||
      (time->kind != "date" && !YearNumber(*time))) {
    return;
  }
  re2::StringPiece edge, noun, verb;
  if (!RE2::PartialMatch(road.lowered, kEdgeOccasion, &edge, &noun, &verb)) return;
  const bool earliest = edge == "first" || edge == "earliest";
  if (earliest != (measure.agg == "min")) return;
  const ByteSpan edge_span = road.SpanOf(edge);
  const ByteSpan noun_span = road.SpanOf(noun);
  const ByteSpan verb_span = road.SpanOf(verb);
  // The edge and the noun read as the time asked; nothing after the verb left unread.
  if (road.Free(edge_span.start, edge_span.end) || road.Free(noun_span.start, noun_span.end) ||
      !road.Free(verb_span.start, verb_span.end) || !RestRead(road, verb_span.end) ||
      ColumnNamedForVerb(*table, std::string_view(verb.data(), verb.size()))) {
    return;
  }
  road.Take(verb_span.start, verb_span.end);
  road.out.hints.push_back(StrCat("“", road.question.substr(verb_span.start, verb.size()),
                                  "” says only that each of them took place"));
}

void TakeVerbOfTakingPartCounted(Road& road, const VTable* table) {
  // The noun, then "that" or "who", the verb and what joins it to the condition after it.
  static const RE2 kTakingPart(
      R"(^\s+(?:(?:that|who|which)\s+)?(?:(?:have|had|has)\s+)?)"
      R"((competed|participated|played|raced|entered|took\s+part)(?:\s+(?:in|at|during|for|from)\b|\s*[?.!]*\s*$))");
  static const RE2 kNegation(R"(\b(?:not|never|no)\b|n't\b)");
  if (table == nullptr || RE2::PartialMatch(road.lowered, kNegation)) return;
  const Choices& choices = road.out.choices;
  if (!OneFigureAlone(choices)) return;
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  if (measure.agg != "sum" || figure == nullptr || figure->kind != "number") return;
  const auto said = std::ranges::find_if(
      road.measure_at, [&](const auto& at) { return EqualFold(at.first, figure->name); });
  if (said == road.measure_at.end()) return;
  // The figure's noun: the word its term begins at, read as it.
  size_t noun_end = said->second;
  while (noun_end < road.lowered.size() && road.lowered[noun_end] >= 'a' &&
         road.lowered[noun_end] <= 'z') {
    ++noun_end;
  }
  if (noun_end == said->second || road.Free(said->second, noun_end)) return;
  re2::StringPiece rest(road.lowered.data() + noun_end, road.lowered.size() - noun_end), verb;
  if (!RE2::PartialMatch(rest, kTakingPart, &verb)) return;
  const ByteSpan verb_span = road.SpanOf(verb);
  if (!road.Free(verb_span.start, verb_span.end) || !RestRead(road, verb_span.end) ||
      ColumnNamedForVerb(*table, std::string_view(verb.data(), verb.size()))) {
    return;
  }
  // "that" or "who" between them is read with the verb.
  road.Take(noun_end, verb_span.end);
  road.out.hints.push_back(StrCat("“", road.question.substr(verb_span.start, verb.size()),
                                  "” is said of what ", figure->name, " counts"));
}

}  // namespace ks::answer::internal
