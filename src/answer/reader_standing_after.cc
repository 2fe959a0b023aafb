// "What was their record after game 3": a column that keeps a team's running win-loss record
// ("2-1", "3–1–1") shows on each row the standing once that row's game was played, so the record
// after a named game is the cell of that game's own row; the row after it holds the record after
// the next game. "Before game 3" is still the row before, whose cell is the record going in.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

bool KeepsRunningRecord(const VColumn& column) {
  static const RE2 kRecordName(R"(\brecord\b)");
  // Wins and losses, and perhaps ties, joined by a hyphen or a dash.
  static const RE2 kWinLoss(R"(^\s*\d{1,3}\s*(?:-|–|—)\s*\d{1,3}(?:\s*(?:-|–|—)\s*\d{1,3})?\s*$)");
  if (column.kind != "text" || column.samples.empty() ||
      !RE2::PartialMatch(Words(column.name), kRecordName)) {
    return false;
  }
  return std::all_of(column.samples.begin(), column.samples.end(),
                     [](const std::string& cell) { return RE2::FullMatch(cell, kWinLoss); });
}

}  // namespace ks::answer::internal
