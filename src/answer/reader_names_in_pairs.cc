// "How many matches did Gran Cochisse win" over a Winner column that holds "Gran Cochisse" and
// also "Américo Rocca and Gran Cochisse": the rows whose cell is the name alone are not all the
// rows the name won, and whether the pair's rows count is the asker's to say. A count of the
// rows of a name that another sampled cell of its column pairs with a second name, by "and" or
// "&", is left unsure rather than answered with the rows of the name alone.
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The names a cell joins by "and" or "&" ("a and b", "a & b"), each trimmed.
std::vector<std::string> JoinedNames(std::string cell) {
  for (size_t at = cell.find('&'); at != std::string::npos; at = cell.find('&', at)) {
    cell.replace(at, 1, " and ");
  }
  std::vector<std::string> names;
  constexpr std::string_view kAnd = " and ";
  size_t start = 0;
  for (size_t at = cell.find(kAnd); at != std::string::npos; at = cell.find(kAnd, start)) {
    names.emplace_back(TrimSpace(std::string_view(cell).substr(start, at - start)));
    start = at + kAnd.size();
  }
  names.emplace_back(TrimSpace(std::string_view(cell).substr(start)));
  return names;
}

// The cell of `column` that pairs `name` with another; empty when none does.
std::string PairHolding(const VColumn& column, std::string_view name) {
  for (const std::string& sample : column.samples) {
    const std::string cell = Lower(TrimSpace(sample));
    if (cell == name) continue;
    const std::vector<std::string> names = JoinedNames(cell);
    if (names.size() < 2) continue;
    for (const std::string& one : names) {
      if (one == name) return sample;
    }
  }
  return "";
}

}  // namespace

bool CountsNameApartFromItsPairs(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || !RowsCountedOnly(choices)) return false;
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user" || (filter.op != "=" && filter.op != "in")) continue;
    const VColumn* column = table->Column(filter.column);
    if (column == nullptr || column->kind != "text") continue;
    for (const nlohmann::json& value : filter.values) {
      if (!value.is_string()) continue;
      const std::string name = Lower(TrimSpace(value.get<std::string>()));
      const std::string pair = PairHolding(*column, name);
      if (name.empty() || pair.empty()) continue;
      road.out.hints.push_back(StrCat("“", value.get<std::string>(), "” also stands in “", pair,
                                      "” of ", column->name, ": its rows may count or not"));
      return true;
    }
  }
  return false;
}

}  // namespace ks::answer::internal
