// Two groups of rows named by numbers of one number column: the column's name said before each
// number ("at a dose of 2", "with dose 0.5") says which rows each side keeps. A number said bare
// could be anything (a count, a bound), so only a number right after the column's name is read,
// and only where both sides are said that way and set apart by "than".
#include "answer/reader_group_gaps.h"

#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// One number said after the column's name, with the bytes of both.
struct NumberSaid {
  size_t start = 0;
  size_t digits = 0;
  size_t end = 0;
  nlohmann::json value;
};

// The number as a condition keeps it: a whole number as an integer, else as it reads.
std::optional<nlohmann::json> NumberValue(std::string_view digits) {
  double number = 0;
  if (!absl::SimpleAtod(absl::string_view(digits.data(), digits.size()), &number) ||
      !std::isfinite(number))
    return std::nullopt;
  return JsonNumber(number);
}

// Each number said right after the column's words ("dose of 2", "dose 0.5", "dose = 1").
std::vector<NumberSaid> NumbersAfter(const Road& road, const VColumn& column) {
  // The pattern holds the words literally: a question without them needs none compiled.
  if (column.words.empty() || road.lowered.find(column.words) == std::string::npos) return {};
  const RE2 pattern(StrCat(R"(\b)", RE2::QuoteMeta(column.words),
                           R"(\s+(?:of\s+|=\s*|is\s+|at\s+)?(\d+(?:\.\d+)?|\.\d+)\b)"));
  std::vector<NumberSaid> found;
  re2::StringPiece rest(road.lowered), digits;
  while (RE2::FindAndConsume(&rest, pattern, &digits)) {
    const size_t end = road.OffsetOf(digits) + digits.size();
    const std::optional<nlohmann::json> value =
        NumberValue(std::string_view(digits.data(), digits.size()));
    if (!value) return {};
    // The whole said, from the column's name on.
    const size_t start = road.lowered.rfind(column.words, road.OffsetOf(digits));
    found.push_back(
        NumberSaid{.start = start, .digits = road.OffsetOf(digits), .end = end, .value = *value});
  }
  return found;
}

// True when the figure's column is named exactly twice, once before the first side's number
// (which starts at `first`) and once between "than" and the second side's (at `second`).
bool FigureSaidForEachSide(const Road& road, const VTable& table, const Measure& measure,
                           size_t first, size_t than, size_t second) {
  const VColumn* figure = table.Column(measure.column);
  if (figure == nullptr || figure->words.empty()) return false;
  std::vector<size_t> said;
  for (size_t at = road.lowered.find(figure->words); at != std::string::npos;
       at = road.lowered.find(figure->words, at + figure->words.size())) {
    said.push_back(at);
  }
  return said.size() == 2 && said[0] < first && than < said[1] && said[1] < second;
}

}  // namespace

void ReadTwoNumbersOfOneColumn(Road& road, const VTable* table) {
  static const RE2 kThan(R"(\bthan\b)");
  Choices& choices = road.out.choices;
  // "The average height at a dose of 2 ... than the average height at a dose of 1": the figure
  // said for each side, read twice as the same measure.
  const bool said_twice =
      choices.measures.size() == 2 && choices.measures[0] == choices.measures[1];
  if (table == nullptr || (choices.measures.size() != 1 && !said_twice) ||
      choices.groupings.size() > 1 || !RE2::PartialMatch(road.lowered, kThan)) {
    return;
  }
  std::vector<NumberSaid> said;
  const VColumn* kept = nullptr;
  for (const VColumn& column : table->Columns()) {
    if (column.kind != "number" || column.words.empty() || YearNumber(column) ||
        EqualFold(column.name, choices.measures.front().column)) {
      continue;
    }
    std::vector<NumberSaid> numbers = NumbersAfter(road, column);
    if (numbers.empty()) continue;
    // Numbers said after two columns' names leave the sides unsure.
    if (kept != nullptr || numbers.size() != 2) return;
    kept = &column;
    said = std::move(numbers);
  }
  if (kept == nullptr) return;
  const NumberSaid& first = said[0];
  const NumberSaid& second = said[1];
  const size_t than = road.lowered.find("than", first.end);
  if (than == std::string::npos || than > second.start || first.value == second.value) return;
  if (said_twice && !FigureSaidForEachSide(road, *table, choices.measures.front(), first.start,
                                           than, second.start)) {
    return;
  }
  // The column may be grouped already by its name said, and one number read as its condition
  // ("dose 2"); any other condition on it, or a grouping by another, leaves the sides unsure.
  if (!choices.groupings.empty() && (!choices.groupings.front().grain.empty() ||
                                     !EqualFold(choices.groupings.front().column, kept->name))) {
    return;
  }
  std::optional<size_t> read_already;
  for (size_t i = 0; i < choices.filters.size(); ++i) {
    const Filter& filter = choices.filters[i];
    if (!EqualFold(filter.column, kept->name)) continue;
    const bool one_side =
        filter.op == "=" && filter.values.size() == 1 &&
        (filter.values.front() == first.value || filter.values.front() == second.value);
    if (!one_side || read_already) return;
    read_already = i;
  }
  for (const NumberSaid* side : {&first, &second}) {
    const bool read = read_already && choices.filters[*read_already].values.front() == side->value;
    // The column's name may have been read as a mention of it; the numbers are its own.
    if (!read && !road.Free(side->digits, side->end)) return;
  }
  if (read_already) {
    choices.filters.erase(choices.filters.begin() + static_cast<std::ptrdiff_t>(*read_already));
  }
  for (const NumberSaid* side : {&first, &second}) road.Take(side->start, side->end);
  if (said_twice) {
    choices.measures.pop_back();
    if (road.measure_at.size() == 2) road.measure_at.pop_back();
  }
  choices.filters.push_back(Filter{
      .column = kept->name, .op = "in", .values = {first.value, second.value}, .from = "user"});
  road.out.hints.push_back(StrCat("the rows of ", kept->name, " ", first.value.dump(), " and ",
                                  second.value.dump(), " are the two sides"));
}

}  // namespace ks::answer::internal
