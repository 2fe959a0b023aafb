// "What was his first TV series", "which is the last short film": the words after the edge word
// are a value of a column that sorts the rows into kinds (Genre), read as keeping the rows of
// that kind, so the first (or last) of those rows in time is asked, named by the rows' own label
// (Title). Only where the value ends the question (a closing verb of taking part is left to
// TakeVerbOfTakingPartAtEdge), nothing else was read, the table has one time column to order the
// rows; where two rows share the edge the answer is declined.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one filter the user's words set, keeping one text value; null when there are more or
// none, or it keeps otherwise.
const Filter* OneValueKept(const Choices& choices) {
  if (choices.filters.size() != 1) return nullptr;
  const Filter& filter = choices.filters.front();
  if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 ||
      !filter.values.front().is_string()) {
    return nullptr;
  }
  return &filter;
}

// True when the reading so far keeps the rows of one value and does nothing else with them.
bool OnlyKeepsRows(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return out.shortcut.empty() && choices.measures.empty() && choices.groupings.empty() &&
         choices.columns.empty() && choices.chart.empty() && !choices.compare && !choices.top &&
         !choices.sort && !choices.row_place && !choices.period && !choices.having &&
         !out.wants_rank && !out.wants_share && !out.wants_change && !out.wants_trend &&
         choices.share_of.empty() && road.identifiers_named.empty() && road.noun_columns.empty();
}

}  // namespace

void ReadFirstOfValueKind(Road& road, const VTable* table) {
  if (table == nullptr || !OnlyKeepsRows(road)) return;
  static const RE2 kAsked(
      R"(^\s*(?:what|which)\s+(?:is|was)\s+(?:the|his|her|its|their)\s+(?:very\s+)?)"
      R"((first|last|earliest|latest)\s+([^?.!]*?[a-z0-9])\s*[?.!]?\s*$)");
  static const RE2 kTakingPart(
      R"(^(.*?)\s+(?:that|which)\s+(?:he|she|they|it)\s+(?:has\s+|have\s+|had\s+)?(?:ever\s+)?)"
      R"([a-z]+(?:\s+(?:on|in))?$)");
  re2::StringPiece edge, said;
  if (!RE2::FullMatch(road.lowered, kAsked, &edge, &said)) return;
  // "... that he has ever worked on": the value ends before the clause of taking part.
  re2::StringPiece value_words = said;
  RE2::FullMatch(said, kTakingPart, &value_words);
  const size_t edge_at = road.OffsetOf(edge);
  const size_t value_at = road.OffsetOf(value_words);
  const Filter* kept = OneValueKept(road.out.choices);
  if (kept == nullptr || !road.Free(edge_at, edge_at + edge.size())) return;
  // The value is said in full right after the edge word, and was read there.
  const std::string value = LowerKeepOffsets(kept->values.front().get<std::string>());
  if (std::string_view(value_words.data(), value_words.size()) != value ||
      road.Free(value_at, value_at + value_words.size())) {
    return;
  }
  const VColumn* kind = table->Column(kept->column);
  // The rows are named by their label, else by a column headed as their name or title, which
  // may stand on several rows (a series of many seasons): ranked by its earliest time, the
  // name is still the first of its kind.
  const VColumn* label = LabelColumn(*table);
  if (label == nullptr) label = NamingColumn(*table);
  const VColumn* time = TimeColumn(*table);
  // The value sorts the rows into kinds: it stands on several rows.
  if (kind == nullptr || kind->kind != "text" || kind->distinct <= 0 ||
      kind->distinct >= table->rows || label == nullptr || label == kind || label->kind != "text" ||
      label->personal || label->hidden || time == nullptr || time == label || time == kind) {
    return;
  }
  const bool earliest = edge == "first" || edge == "earliest";
  road.Take(edge_at, edge_at + edge.size());
  RankByTime(road, *label, *time, earliest);
  // "What was his first film" asks for one: two sharing the earliest year leave it unsaid which
  // came first, so that answer is declined rather than shown as a tie.
  if (road.out.rows_claimed == 0) road.out.rows_claimed = 1;
  road.out.hints.push_back(StrCat(label->name, " of the rows of ", kept->column, " ",
                                  kept->values.front().get<std::string>(), " is ranked by the ",
                                  earliest ? "earliest " : "latest ", time->name));
}

}  // namespace ks::answer::internal
