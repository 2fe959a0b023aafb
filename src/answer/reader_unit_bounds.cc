// A bound said as an amount of a thing: "more than 10 grams of sugar", "under 2 litres of
// water". The unit belongs to the number and the noun after "of" names the figure: here the
// one number column called by that noun or its plural ("sugars"). A column whose name carries a
// unit of its own is left to the readings that check the unit said against it.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/unit_words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The operator a comparison said before an amount stands for.
std::string_view OperatorOfAmount(std::string_view said) {
  if (said == "at least" || said == "no less than" || said == "no fewer than") return ">=";
  if (said == "at most" || said == "no more than") return "<=";
  if (said.starts_with("less") || said.starts_with("fewer") || said == "under" || said == "below") {
    return "<";
  }
  return ">";
}

// The one visible number column named `noun` or its plural, whose name carries no unit; null
// when none or several are.
const VColumn* FigureOfNoun(const VTable& table, std::string_view noun) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "number" || column.role == "id") continue;
    if (column.words != noun && column.words != StrCat(noun, "s") &&
        column.words != StrCat(noun, "es")) {
      continue;
    }
    if (!NameUnits(column.words).empty() || found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

}  // namespace

void ReadAmountOfNounBound(Road& road, const VTable* table, std::vector<Hit>& measures,
                           std::vector<Hit>& columns) {
  if (table == nullptr) return;
  static const RE2 kAmount(
      R"(\b(more\s+than|greater\s+than|less\s+than|fewer\s+than|no\s+more\s+than|)"
      R"(no\s+less\s+than|no\s+fewer\s+than|at\s+least|at\s+most|over|above|under|below)\s+)"
      R"((\d{1,3}(?:,\d{3})+|\d+(?:\.\d+)?)\s*([a-z]+)\s+of\s+([a-z]+)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece comparison, number, unit, noun;
  while (RE2::FindAndConsume(&rest, kAmount, &comparison, &number, &unit, &noun)) {
    const std::string_view unit_said(unit.data(), unit.size());
    // A share ("10 percent of calories") is of a whole this reading does not know.
    if (UnitSaid(unit_said).empty()) continue;
    const size_t start = road.OffsetOf(comparison);
    const size_t end = road.OffsetOf(noun) + noun.size();
    std::string digits(number.data(), number.size());
    std::erase(digits, ',');
    double value = 0;
    const size_t noun_at = road.OffsetOf(noun);
    if (!road.Free(start, noun_at) || !absl::SimpleAtod(digits, &value)) continue;
    const VColumn* figure = FigureOfNoun(*table, std::string_view(noun.data(), noun.size()));
    if (figure == nullptr) continue;
    // The noun may be read already as the column it names; nothing else.
    const auto names_figure = [&](const Hit& hit) {
      return hit.a == noun_at && hit.b == end && hit.term->col == figure;
    };
    const bool read_as_figure = std::any_of(measures.begin(), measures.end(), names_figure) ||
                                std::any_of(columns.begin(), columns.end(), names_figure);
    if (!road.Free(noun_at, end) && !read_as_figure) continue;
    std::erase_if(measures, names_figure);
    std::erase_if(columns, names_figure);
    // One blank between the comparison's words, as the operators are written.
    std::string said;
    for (const std::string_view word :
         SplitOnBlanks(std::string_view(comparison.data(), comparison.size()))) {
      if (!word.empty()) said = said.empty() ? std::string(word) : StrCat(said, " ", word);
    }
    road.Take(start, end);
    road.out.choices.filters.push_back(Filter{.column = figure->name,
                                              .op = std::string(OperatorOfAmount(said)),
                                              .values = {JsonNumber(value)},
                                              .from = "user"});
    road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                    "” is a condition on ", figure->name));
  }
}

}  // namespace ks::answer::internal
