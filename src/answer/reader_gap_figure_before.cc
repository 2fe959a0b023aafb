// The figure of a gap said as a noun before the gap word: "the point difference between Canada
// and Latvia" over a column Points, "the vote margin between A and B" over Votes. A figure is
// named by its plural as a column, but a noun put before another noun is said in the singular,
// so the noun itself names no column; its plural does.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/figure_names.h"
#include "answer/reader_gap_rows_said.h"
#include "base/strings.h"

namespace ks::answer::internal {

namespace {

// The number column the gap word at `gap` was read as, being only the last word of its name
// ("difference" of Goal Difference); null when it was read as none.
const VColumn* ColumnOfGapWord(const Road& road, const VTable& table,
                               const std::vector<Hit>& accepted, std::pair<size_t, size_t> gap) {
  for (const Hit& hit : accepted) {
    if (hit.a != gap.first || hit.b != gap.second || !GapWordReadAsColumn(road, hit)) continue;
    const VColumn* column = table.Column(hit.term->col->name);
    if (column != nullptr && column->kind == "number") return column;
  }
  return nullptr;
}

}  // namespace

bool FigureBeforeGapWord(Road& road, const VTable& table, const std::vector<Hit>& accepted,
                         std::vector<std::pair<size_t, size_t>>& words) {
  Choices& choices = road.out.choices;
  static const RE2 kNounBeforeGap(R"(\b([a-z]+) ((?:difference|gap|margin)s?)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece noun;
  re2::StringPiece gap_word;
  const VColumn* named = nullptr;
  const VColumn* gap_read = nullptr;
  std::pair<size_t, size_t> noun_at;
  while (RE2::FindAndConsume(&rest, kNounBeforeGap, &noun, &gap_word)) {
    const size_t start = road.OffsetOf(noun);
    const size_t end = start + noun.size();
    // A noun already read (a value, a column of its own) is no figure here; nor is a plural,
    // which would have named its column as it stands.
    if (!road.Free(start, end) || EndsInRegularPlural(noun)) continue;
    const std::string plural = Plural(std::string_view(noun.data(), noun.size()));
    if (plural == std::string_view(noun.data(), noun.size())) continue;
    const VColumn* column = OnlyColumnWhere(table, [&](const VColumn& candidate) {
      return candidate.kind == "number" && !candidate.hidden && Words(candidate.name) == plural;
    });
    if (column == nullptr || YearNumber(*column)) continue;
    // Two nouns before gap words may ask two gaps: neither is sure.
    if (named != nullptr) return false;
    named = column;
    noun_at = {start, end};
    const size_t gap_at = road.OffsetOf(gap_word);
    gap_read = ColumnOfGapWord(road, table, accepted, {gap_at, gap_at + gap_word.size()});
  }
  if (named == nullptr) return false;
  // A figure read already is the gap's, or one this reading does not know how to weigh; only
  // the gap word read as a column whose name ends in it ("difference" of Goal Difference) gives
  // way to the noun before it.
  const auto on = [](const VColumn* column) {
    return [column](const auto& choice) {
      return column != nullptr && EqualFold(choice.column, column->name);
    };
  };
  if (!std::all_of(choices.measures.begin(), choices.measures.end(), on(gap_read))) return false;
  std::erase_if(choices.groupings, on(gap_read));
  if (gap_read != nullptr) road.names_read_as_aggregation.push_back(gap_read);
  choices.measures = {Measure{.column = named->name, .agg = "sum", .from = "user"}};
  std::erase_if(choices.groupings, on(named));
  road.measure_at = {{named->name, noun_at.first}};
  words.push_back(noun_at);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(noun_at.first, noun_at.second - noun_at.first),
             "” before the gap word is the figure ", named->name));
  return true;
}

}  // namespace ks::answer::internal
