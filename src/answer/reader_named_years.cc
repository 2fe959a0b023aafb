// A year said before the noun of a year column: "in the 1998 budget" over budget_year and
// forecast_year keeps the rows whose budget year is 1998. Only the one column named "<noun>
// year" takes it; a table with a date, or a year already read as a period, is left as it was.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one year number column whose words are the noun, or its singular, and "year"; null when
// none or several are.
const VColumn* YearColumnOfNoun(const VTable& table, const std::string& noun) {
  const std::string as_said = StrCat(noun, " year");
  const std::string singular = StrCat(Singular(noun), " year");
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (!YearNumber(column) || column.personal) return false;
    const std::string words = Words(column.name);
    if (words != as_said && words != singular) return false;
    return true;
  });
}

}  // namespace

void ReadYearBeforeYearNoun(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.period || !choices.date_column.empty() ||
      !table->DateColumns().empty() ||
      std::none_of(road.lowered.begin(), road.lowered.end(), absl::ascii_isdigit)) {
    return;
  }
  static const RE2 kYearNoun(R"(\b((?:1[5-9]|20)[0-9]{2})\s+([a-z]+)\b)");
  re2::StringPiece rest(road.lowered), year, noun;
  while (RE2::FindAndConsume(&rest, kYearNoun, &year, &noun)) {
    const size_t year_at = road.OffsetOf(year);
    const size_t noun_at = road.OffsetOf(noun);
    const size_t noun_end = noun_at + noun.size();
    if (!road.Free(year_at, year_at + year.size()) ||
        !NounFreeForColumn(road, accepted, noun_at, noun_end, nullptr)) {
      continue;
    }
    const VColumn* column = YearColumnOfNoun(*table, std::string(noun.data(), noun.size()));
    if (column == nullptr) continue;
    const bool filtered =
        std::any_of(choices.filters.begin(), choices.filters.end(),
                    [&](const Filter& filter) { return EqualFold(filter.column, column->name); });
    if (filtered) return;
    choices.filters.push_back(Filter{.column = column->name,
                                     .op = "=",
                                     .values = {std::stoi(std::string(year.data(), year.size()))},
                                     .from = "user"});
    road.Take(year_at, noun_end);
    road.out.hints.push_back(StrCat("“", road.question.substr(year_at, noun_end - year_at),
                                    "” keeps the rows of ", column->name, " ",
                                    std::string_view(year.data(), year.size())));
    return;
  }
}

}  // namespace ks::answer::internal
