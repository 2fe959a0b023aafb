// The figure of one row: said after the rows' noun ("the longest flight distance" over a table
// of flights), or asked at its extreme "in a single month", "in a single game" or "of a single
// flight".
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

size_t StartOfRowNounBefore(const Road& road, const VTable& table, size_t at) {
  const std::string_view before = std::string_view(road.lowered).substr(0, at);
  if (!before.ends_with(' ')) return at;
  const size_t end = before.find_last_not_of(' ') + 1;
  const size_t space = before.find_last_of(' ', end == 0 ? 0 : end - 1);
  const size_t start = space == std::string_view::npos || space >= end ? 0 : space + 1;
  // The noun must have been read as the rows' own (a column or a value it names stays free).
  if (end == 0 || road.Free(start, end)) return at;
  const std::vector<std::string> words = TableNameWords(table);
  if (words.empty() || Singular(words.back()) != before.substr(start, end - start)) return at;
  return start;
}

void ReadOneRowEach(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.output != "number" || !choices.groupings.empty() || choices.top ||
      choices.measures.size() != 1) {
    return;
  }
  const std::string& agg = choices.measures.front().agg;
  if (agg != "max" && agg != "min") return;
  static const RE2 kSingle(
      R"(\b(?:in|on|during|for|over|of)\s+(?:a|one|any)\s+(single)\s+([a-z]+)\b)");
  re2::StringPiece single;
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kSingle, &single, &noun)) return;
  const size_t start = road.OffsetOf(single);
  if (!road.Free(start, start + single.size())) return;
  const std::string said(noun.data(), noun.size());
  const std::vector<std::string> words = TableNameWords(*table);
  const size_t noun_at = road.OffsetOf(noun);
  // The noun may also have been read as the rows' own already ("strike" of birdstrikes).
  const bool read_as_rows =
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& span) {
        return span.first == noun_at && span.second == noun_at + noun.size();
      });
  const bool row_noun = said == "row" || said == "record" || said == "entry" || read_as_rows ||
                        (!words.empty() && Singular(words.back()) == said);
  if (!row_noun) {
    const std::vector<const VColumn*> dates = table->DateColumns();
    const bool period =
        said == "day" || said == "week" || said == "month" || said == "quarter" || said == "year";
    // Which date marks the period is sure only when the table has one.
    if (!period || dates.size() != 1) return;
    road.out.one_row_per = Grouping{.column = dates.front()->name, .grain = said, .from = "user"};
  }
  road.Take(start, start + single.size());
  road.Take(noun_at, noun_at + noun.size());
  road.out.hints.push_back(StrCat("“", road.question.substr(start, noun_at + noun.size() - start),
                                  "” is one row of ", table->ref,
                                  row_noun ? "" : StrCat(", one for each ", said)));
}

}  // namespace ks::answer::internal
