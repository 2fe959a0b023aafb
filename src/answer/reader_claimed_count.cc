// "Which two teams scored 15 points?", "Alpha and what other three teams ...": the question says
// how many rows meet its condition. The rows are listed as any "which X ..." question's are, and
// the count is kept for the answer engine to hold the list to, never taken on trust.
#include <re2/re2.h>

#include <array>
#include <string>
#include <string_view>

#include "answer/reader_phrasing.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// "which two", "what other three", followed by the word the rows are called by: a count of
// things ("which two of them", "what two times") or a bound ("which two or more") is no claim.
const RE2& ClaimPattern() {
  static const RE2 kPattern(
      R"(\b(?:which|what)\s+(?:other\s+)?(two|three|four|five|six|seven|eight|nine|ten|[2-9])\s+)"
      R"((?:(of|or|and|more|less|fewer|times|most|least)\b)?)");
  return kPattern;
}

}  // namespace

int ClaimedCount(std::string_view said) {
  static constexpr std::array<std::string_view, 9> kWords = {
      "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
  for (size_t index = 0; index < kWords.size(); ++index) {
    if (said == kWords[index]) return static_cast<int>(index) + 2;
  }
  if (said.size() == 1 && said[0] >= '2' && said[0] <= '9') return said[0] - '0';
  return 0;
}

void ReadClaimedRowCount(Road& road, const VTable* table) {
  if (road.out.asserts_one_row) return;
  re2::StringPiece count, after;
  if (!RE2::PartialMatch(road.lowered, ClaimPattern(), &count, &after) || !after.empty()) return;
  const size_t start = road.OffsetOf(count);
  const int claimed = ClaimedCount(std::string_view(count.data(), count.size()));
  if (claimed == 0 || !road.Free(start, start + count.size())) return;
  if (!ListRowsClaimed(road, table,
                       StrCat(claimed, " rows the conditions pick, as the question says"))) {
    return;
  }
  road.Take(start, start + count.size());
  road.out.rows_claimed = claimed;
}

}  // namespace ks::answer::internal
