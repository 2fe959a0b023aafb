// "The players picked in the fourth round", "fights won in the first round": an ordinal word
// right before the one-word name of a column that numbers things in turn from 1 (NumbersInTurn)
// says what "round 4" says, and keeps the rows of that number. Only where each number stands on
// several rows: a column numbering the rows one by one ("Game", "Pick") names the rows
// themselves, and "the first game where he scored" is the earliest of some rows, left to the
// readings of edges. An ordinal before a clause ("the first round in which") is left too.
#include <re2/re2.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/number_after_name.h"
#include "answer/ordinal_words.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when `said` is the one-word column name `name` as written, or that word in full: it
// begins with the name's first letter and holds the name's letters in order ("round" of "rnd",
// "week" of "wk"), and is no plural the name is not.
bool NameSaidInFull(std::string_view said, std::string_view name) {
  if (said == name) return true;
  if (name.empty() || said.size() <= name.size() || said.front() != name.front() ||
      (said.back() == 's' && name.back() != 's')) {
    return false;
  }
  size_t at = 0;
  for (const char letter : name) {
    if (letter < 'a' || letter > 'z') return false;
    at = said.find(letter, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

}  // namespace

void ReadOrdinalLabels(Road& road, const VTable* table, std::vector<Hit>& hits) {
  if (table == nullptr) return;
  static const RE2 kWordBefore(R"(\b([a-z0-9]+)\s+$)");
  static const RE2 kClauseAfter(R"(^\s+(?:where|when|that|which|in\s+which|to|of\s+which)\b)");
  std::erase_if(hits, [&](const Hit& hit) {
    const VColumn* column = hit.term->col;
    if (column == nullptr || !NumbersInTurn(*column) || *column->least != 1 ||
        column->distinct >= table->rows) {
      return false;
    }
    // The column's own one-word name, as said or in full ("round" of "Rnd."): a synonym or a
    // plural names no single label.
    const std::string_view lowered(road.lowered);
    if (!NameSaidInFull(lowered.substr(hit.a, hit.b - hit.a), Words(column->name))) return false;
    re2::StringPiece word;
    const std::string_view before = lowered.substr(0, hit.a);
    if (!RE2::PartialMatch(re2::StringPiece(before.data(), before.size()), kWordBefore, &word)) {
      return false;
    }
    const int64_t place = OrdinalPlace(std::string_view(word.data(), word.size()));
    const size_t start = road.OffsetOf(word);
    const std::string_view after = lowered.substr(hit.b);
    if (place < 1 || static_cast<double>(place) > *column->most ||
        !road.Free(start, start + word.size()) ||
        RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kClauseAfter)) {
      return false;
    }
    if (!KeepRowsHolding(road, *column, start, hit.b, place,
                         StrCat("keeps the rows numbered so in ", column->name))) {
      return false;
    }
    road.labels_on_many_rows.push_back(column->name);
    return true;
  });
}

}  // namespace ks::answer::internal
