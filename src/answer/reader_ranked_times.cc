// "Which swimmer has the best time", "who was the fastest runner", "what was the quickest lap":
// over a column of times the best, the fastest and the quickest are the least time, the worst
// and the slowest the most. The words are read so only where the figure ranked is a column of
// times kept as text, or, with no figure read, where the table has one such column and
// "fastest", "quickest" or "slowest" is said (a speed would have been read already).
#include <re2/re2.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/text_duration_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool TimesColumn(const VColumn& column) {
  return column.kind == "number" && !column.hidden && column.text_number == kDurationUnit;
}

// The table's one visible column of times; null when none or several.
const VColumn* OneTimesColumn(const VTable& table) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!TimesColumn(column)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// The aggregate that keeps an extreme: a default total of one row each, or an extreme already.
bool KeepsAnExtreme(std::string_view agg) { return agg == "sum" || agg == "min" || agg == "max"; }

// "How long did the fastest swimmer take": the time asked is the extreme itself, not who.
void TakeHowLongOfExtreme(Road& road) {
  static const RE2 kHowLong(R"(^\s*(how\s+long)\s+(?:did|does|do|would)\b)");
  static const RE2 kTake(R"(\b(take|takes|took)\b)");
  re2::StringPiece how_long, take;
  if (!RE2::PartialMatch(road.lowered, kHowLong, &how_long) ||
      !RE2::PartialMatch(road.lowered, kTake, &take)) {
    return;
  }
  const size_t how_at = road.OffsetOf(how_long);
  const size_t take_at = road.OffsetOf(take);
  if (!road.Free(how_at, how_at + how_long.size()) || !road.Free(take_at, take_at + take.size())) {
    return;
  }
  Choices& choices = road.out.choices;
  choices.groupings.clear();
  choices.top.reset();
  choices.output = "number";
  road.Take(how_at, how_at + how_long.size());
  road.Take(take_at, take_at + take.size());
}

}  // namespace

void ReadRankedTimes(Road& road, const VTable* table) {
  static const RE2 kRankWord(R"(\b(best|worst|fastest|quickest|slowest)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() > 1 || choices.compare) return;
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kRankWord, &word)) return;
  const size_t word_at = road.OffsetOf(word);
  const bool free = road.Free(word_at, word_at + word.size());
  const bool least = word == "best" || word == "fastest" || word == "quickest";
  const VColumn* times = nullptr;
  if (choices.measures.size() == 1) {
    times = table->Column(choices.measures.front().column);
    if (times == nullptr || !TimesColumn(*times) || !KeepsAnExtreme(choices.measures.front().agg)) {
      return;
    }
  } else {
    // Unread, "best" may rank by anything; the speed words say time.
    if (!free || word == "best" || word == "worst") return;
    times = OneTimesColumn(*table);
    if (times == nullptr) return;
    choices.measures.push_back({.column = times->name, .from = "user"});
  }
  // A word read already must be the rank of this figure, as a top or an extreme.
  Measure& measure = choices.measures.front();
  measure.agg = least ? "min" : "max";
  if (!choices.groupings.empty()) {
    if (!choices.top) choices.top = Top{.n = 1, .from = "user"};
    choices.top->asc = least;
  } else if (choices.top) {
    choices.top->asc = least;
  }
  if (free) road.Take(word_at, word_at + word.size());
  TakeHowLongOfExtreme(road);
  road.out.hints.push_back(StrCat("“", std::string_view(word.data(), word.size()), "” is the ",
                                  least ? "least " : "most ", times->name));
}

}  // namespace ks::answer::internal
