// "Who was transferred before X on August 8, 2007": a day said right after the named value is
// the day of X's own row, which it only names again. Kept as a bound on every row, it would
// leave X's row alone and no neighbour to show; where X stands on one row, the day adds nothing
// to find it by and is let go.
#include <optional>
#include <string>
#include <utility>

#include "answer/reader_next_by_time.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when [start, end) of the lowered question holds only spaces and commas.
bool OnlySpacesBetween(const Road& road, size_t start, size_t end) {
  for (size_t at = start; at < end; ++at) {
    if (road.lowered[at] != ' ' && road.lowered[at] != ',') return false;
  }
  return true;
}

}  // namespace

void LetGoOfDayOfNamedRow(Road& road, const VTable& table) {
  Choices& choices = road.out.choices;
  if (!choices.row_place || !choices.period) return;
  const RowPlace& place = *choices.row_place;
  const Period& period = *choices.period;
  if ((place.place != "after" && place.place != "before") || place.value.empty() ||
      place.from != "user" || period.kind != "day" || period.relative || period.from != "user") {
    return;
  }
  // A value on several rows is told apart by its day, which the look-up of the neighbour does
  // not keep: such a question is left as it was read.
  const VColumn* named = table.Column(place.column);
  if (named == nullptr || named->kind != "text" || !EachOnItsOwnRow(table, *named)) return;
  const std::string value = LowerKeepOffsets(place.value);
  const std::string phrase = LowerKeepOffsets(period.phrase);
  const size_t value_at = road.lowered.find(value);
  if (value.empty() || phrase.empty() || value_at == std::string::npos ||
      road.lowered.find(value, value_at + 1) != std::string::npos) {
    return;
  }
  const size_t value_end = value_at + value.size();
  const size_t phrase_at = road.lowered.find(phrase, value_end);
  if (phrase_at == std::string::npos || !OnlySpacesBetween(road, value_end, phrase_at)) return;
  // Worded before the period goes, as the period holds the phrase.
  std::string hint = StrCat("\u201c", period.phrase, "\u201d is taken as the day of ", place.value);
  choices.period.reset();
  road.out.hints.push_back(std::move(hint));
}

}  // namespace ks::answer::internal
