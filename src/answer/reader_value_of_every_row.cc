// A value of a kind column said in the plural as what is counted, where the table's own dates
// say every row is one: over a list of deaths kept with a death_date, the type "Death" is one
// kind of death among others ("Homicide", ...), and "how many deaths" is as likely to ask for
// every row as for that kind. Such a reading is declined.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a dated column's name opens with `noun` ("death date", "death_date", "order time"):
// each row records one of those things.
bool DatedAs(const VTable& table, const std::string& skip_column, const std::string& noun) {
  static const RE2 kDatedName(R"(^([a-z]+)\s+(?:date|day|time|datetime|timestamp)$)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    std::string head;
    return column.name != skip_column && column.kind == "date" &&
           RE2::FullMatch(Words(column.name), kDatedName, &head) && Singular(head) == noun;
  });
}

// True when the question says `value` in the plural as a word of its own.
bool SaidInThePlural(const Road& road, const std::string& value) {
  const RE2 plural(StrCat(R"(\b)", RE2::QuoteMeta(value), R"((?:s|es)\b)"));
  return RE2::PartialMatch(road.lowered, plural);
}

}  // namespace

bool FilterOnNounOfEveryRow(const Road& road, const VTable* table) {
  if (table == nullptr) return false;
  return std::any_of(
      road.out.choices.filters.begin(), road.out.choices.filters.end(), [&](const Filter& filter) {
        if (filter.op != "=" || filter.values.size() != 1 || !filter.values.front().is_string()) {
          return false;
        }
        const std::string value = Lower(filter.values.front().get<std::string>());
        return value.find(' ') == std::string::npos && SaidInThePlural(road, value) &&
               DatedAs(*table, filter.column, Singular(value));
      });
}

}  // namespace ks::answer::internal
