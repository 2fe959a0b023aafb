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
  static const RE2 kStemOf(R"(^(play|held|hold|stag|contest|host|run|ran))");
  re2::StringPiece stem;
  if (!RE2::PartialMatch(re2::StringPiece(verb.data(), verb.size()), kStemOf, &stem)) return true;
  const std::string pattern = StrCat(R"(\b)", std::string_view(stem.data(), stem.size()));
  const RE2 opens(pattern);
  return std::ranges::any_of(table.Columns(), [&](const VColumn& column) {
    return !column.hidden && RE2::PartialMatch(column.words, opens);
  });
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
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.top ||
      !choices.columns.empty() || choices.row_place || choices.compare) {
    return;
  }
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

}  // namespace ks::answer::internal
