// "What was the date of the last fight", "in what year did the first championship take place":
// once the edge word was read as the earliest or latest value of the table's time column, the
// noun right after it says only what the rows are, and is taken with it. Only a noun of an
// occasion ("fight", "race", "championship") that no column's name nor sampled cell says, so that
// a table of one thing's record, an occasion to a row, is meant. Any other noun ("the last
// knockout", "the first win") may pick some of the rows; "the last listing" may be the last row
// of the list as the file holds it. Those are left unread. A closing verb of holding the occasion
// ("when was the last match played") is taken with it.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The time column whose earliest (`earliest`) or latest value is the one figure read, with
// nothing grouped, ranked or placed; null otherwise.
const VColumn* EdgeOfTimeRead(const Road& road, const VTable& table, bool earliest) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.top ||
      !choices.columns.empty() || choices.row_place || choices.output != "number" ||
      choices.measures.front().agg != (earliest ? "min" : "max")) {
    return nullptr;
  }
  const VColumn* time = table.Column(choices.measures.front().column);
  if (time == nullptr || time->hidden || (time->kind != "date" && !YearNumber(*time))) {
    return nullptr;
  }
  return time;
}

// True when no column's name nor sampled cell holds `noun` as a word of its own, in the singular
// or the plural ("Fighting" of an event's name is another word than "fight").
bool SaidNowhere(const VTable& table, std::string_view noun) {
  const std::string singular = Singular(noun);
  const std::string plural = StrCat(singular, "s");
  const auto says = [&](std::string_view text) {
    for (const std::string& word : LowerWordsOf(text)) {
      if (word == singular || word == plural || word == noun) return true;
    }
    return false;
  };
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    if (says(Words(column.name)) || says(column.chat)) return false;
    for (const std::string& sample : column.samples) {
      if (says(sample)) return false;
    }
  }
  return true;
}

// True when the words after the noun at `end` say nothing more of it: the question ends there, or
// the words up to its end were read already, say nothing, or only say that the occasion came
// about ("take place", "was held").
bool NothingMoreAfter(const Road& road, size_t end) {
  static const RE2 kCameAbout(
      R"(^\s*(?:(?:was|were|is|are)\s+)?(?:(?:take|took|takes)\s+place|held|happen|happened|)"
      R"(occur|occurred)\s*[?.!]?\s*$)");
  static const RE2 kWord(R"(([a-z0-9]+))");
  const std::string_view after = std::string_view(road.lowered).substr(end);
  if (RE2::FullMatch(re2::StringPiece(after.data(), after.size()), kCameAbout)) return true;
  re2::StringPiece rest(after.data(), after.size()), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t at = road.OffsetOf(word);
    if (road.Free(at, at + word.size()) && !IsStopWord({word.data(), word.size()})) return false;
  }
  return true;
}

}  // namespace

void TakeRowsNounAtTimeEdge(Road& road, const VTable* table) {
  if (table == nullptr) return;
  static const RE2 kEdgeNoun(R"(\b(first|earliest|last|latest)\s+([a-z]+)\b)");
  struct Said {
    bool earliest = false;
    size_t noun_at = 0;
    size_t noun_end = 0;
  };
  std::optional<Said> said;
  re2::StringPiece rest(road.lowered), edge, noun;
  while (RE2::FindAndConsume(&rest, kEdgeNoun, &edge, &noun)) {
    const size_t edge_at = road.OffsetOf(edge);
    // The edge word was read as the time's edge.
    if (road.Free(edge_at, edge_at + edge.size())) continue;
    // Two such ("the first fight after the last win") say more than the rows.
    if (said) return;
    said = Said{.earliest = edge == "first" || edge == "earliest",
                .noun_at = road.OffsetOf(noun),
                .noun_end = road.OffsetOf(noun) + noun.size()};
  }
  if (!said) return;
  const VColumn* time = EdgeOfTimeRead(road, *table, said->earliest);
  const std::string_view word =
      std::string_view(road.lowered).substr(said->noun_at, said->noun_end - said->noun_at);
  if (time == nullptr || !NamesOccasion(Singular(word))) return;
  if (road.Free(said->noun_at, said->noun_end)) {
    if (!NothingMoreAfter(road, said->noun_end) || !SaidNowhere(*table, word)) return;
    road.Take(said->noun_at, said->noun_end);
    road.out.hints.push_back(StrCat("“", word, "” names the rows whose ",
                                    said->earliest ? "earliest " : "latest ", time->name,
                                    " is asked for"));
  }
  // "When was the last match played": a closing verb of holding the occasion says no more than
  // that it came about, which its time already says.
  static const RE2 kHeld(
      R"(^\s*(?:(?:was|were|is|are)\s+)?(played|held|staged|run|fought|contested)\s*[?.!]?\s*$)");
  const std::string_view after = std::string_view(road.lowered).substr(said->noun_end);
  re2::StringPiece verb;
  if (RE2::FullMatch(re2::StringPiece(after.data(), after.size()), kHeld, &verb)) {
    road.TakeIfFree(verb);
  }
}

}  // namespace ks::answer::internal
