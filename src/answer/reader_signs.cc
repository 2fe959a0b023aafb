// The sign of a figure said in words: "how many forecasts were negative", "the months that were
// a loss", "how many values are above zero". Over the figure the question names, else the
// table's only figure, it is a bound at zero.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True for a year number, also one whose name runs its words together as a loaded file's
// lower-cased names do ("budgetyear" of budgetYear).
bool YearOfSomething(const VColumn& column) {
  return YearNumber(column) ||
         (Words(column.name).ends_with("year") && Contains(Lower(column.db_type), "int"));
}

// True for a figure that grades things ("rating", "score", "stars"): "positive reviews" are
// good ones, not ones above zero, and such figures are never below it.
bool Grades(const VColumn& column) {
  static const RE2 kGrade(
      R"(\b(?:rating|ratings|rated|score|scores|stars?|grade|grades|rank|review|reviews|sentiment)\b)");
  return RE2::PartialMatch(Words(column.name), kGrade);
}

// The one visible figure that is neither an identifier nor a year; null when none or several.
const VColumn* OnlySignedFigure(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.kind != "number" || column.role == "id" ||
        YearOfSomething(column)) {
      return false;
    }
    return true;
  });
}

// The figure the sign is of: the one number column the question names, else the only one.
const VColumn* SignedFigure(const Road& road, const VTable& table) {
  if (road.figures.empty()) return OnlySignedFigure(table);
  const std::string& named = road.figures.front().column;
  for (const Road::Figure& figure : road.figures) {
    if (figure.column != named) return nullptr;
  }
  const VColumn* column = table.Column(named);
  return column != nullptr && column->role != "id" && !YearOfSomething(*column) ? column : nullptr;
}

// The figure the question names that starts at `at`, white space before it passed over; null
// when none does.
const Road::Figure* FigureAt(const Road& road, size_t at) {
  while (at < road.lowered.size() && road.lowered[at] == ' ') ++at;
  for (const Road::Figure& figure : road.figures) {
    if (figure.start == at) return &figure;
  }
  return nullptr;
}

// "reports that show a negative net income", "items with a non-zero price", "(negative profit)":
// the sign said before a figure the rows have. Only after a verb of having or inside brackets,
// so that "the total negative profit" keeps adding the figure up.
bool ReadSignBeforeFigure(Road& road, const VTable& table, std::vector<Hit>& measures,
                          std::vector<Hit>& columns) {
  static const RE2 kSignBefore(
      R"((?:\b(?:have|has|had|having|show|shows|showed|showing|with|report|reports|reported|reporting)\s+(?:an?\s+)?|\()(negative|positive|non-zero|nonzero|non zero)\s)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece sign;
  while (RE2::FindAndConsume(&rest, kSignBefore, &sign)) {
    const size_t start = road.OffsetOf(sign);
    const size_t end = start + sign.size();
    const Road::Figure* named = FigureAt(road, end);
    if (named == nullptr || !road.Free(start, end)) continue;
    const VColumn* figure = table.Column(named->column);
    if (figure == nullptr || figure->role == "id" || YearOfSomething(*figure) || Grades(*figure)) {
      continue;
    }
    const std::string_view said(sign.data(), sign.size());
    const std::string op = said == "negative" ? "<" : said == "positive" ? ">" : "!=";
    const std::string column = figure->name;
    const auto names_figure = [&](const Hit& hit) {
      return hit.term->col != nullptr && hit.term->col->name == column && hit.a == named->start;
    };
    std::erase_if(measures, names_figure);
    std::erase_if(columns, names_figure);
    road.Take(start, end);
    road.out.choices.filters.push_back(
        Filter{.column = column, .op = op, .values = {0}, .from = "user"});
    road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” ",
                                    road.question.substr(named->start, named->end - named->start),
                                    " is a condition on the sign of ", column));
    return true;
  }
  return false;
}

}  // namespace

void ReadSignOfFigure(Road& road, const VTable* table, std::vector<Hit>& measures,
                      std::vector<Hit>& columns) {
  // The sign is said of the rows through a verb of being ("were negative", "was not a loss"),
  // so that "tested positive" or "a positive review" are never read as bounds.
  static const RE2 kSign(
      R"(\b(?:is|was|were|are|be|been|came\s+out|ended\s+up|turned\s+out)\s+((?:not\s+)?)(negative|positive|below\s+zero|above\s+zero|under\s+zero|over\s+zero|less\s+than\s+zero|greater\s+than\s+zero|more\s+than\s+zero|a\s+loss|a\s+gain|losses|gains)\b)");
  if (table == nullptr || ReadSignBeforeFigure(road, *table, measures, columns)) return;
  re2::StringPiece negation;
  re2::StringPiece sign;
  if (!RE2::PartialMatch(road.lowered, kSign, &negation, &sign)) return;
  const size_t start = road.OffsetOf(negation);
  const size_t end = road.OffsetOf(sign) + sign.size();
  if (!road.Free(start, end)) return;
  // Two signs said are a range or a choice, which one bound does not hold.
  re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
  re2::StringPiece other_negation;
  re2::StringPiece other;
  if (RE2::PartialMatch(rest, kSign, &other_negation, &other)) return;
  const VColumn* figure = SignedFigure(road, *table);
  if (figure == nullptr || Grades(*figure)) return;
  const std::string_view said(sign.data(), sign.size());
  const bool below = said == "negative" || said.starts_with("below") || said.starts_with("under") ||
                     said.starts_with("less") || said == "a loss" || said == "losses";
  const bool negated = !negation.empty();
  const std::string op = below ? (negated ? ">=" : "<") : (negated ? "<=" : ">");
  road.Take(start, end);
  // The figure named is what the sign is of ("profit that was positive"), not what is added up.
  const auto names_figure = [&](const Hit& hit) {
    return hit.term->col != nullptr && hit.term->col->name == figure->name;
  };
  std::erase_if(measures, names_figure);
  std::erase_if(columns, names_figure);
  road.out.choices.filters.push_back(
      Filter{.column = figure->name, .op = op, .values = {0}, .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” is a condition on the sign of ", figure->name));
}

}  // namespace ks::answer::internal
