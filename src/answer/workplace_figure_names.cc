#include "answer/workplace_figure_names.h"

#include <array>

#include "answer/everyday_column_names.h"
#include "answer/vocab.h"
#include "base/strings.h"

namespace ks::answer {

using std::string_view_literals::operator""sv;

void AddTimeTakenNames(const VTable& table, const VColumn& column, std::string_view words,
                       std::vector<std::string>& names) {
  if (column.kind != "number" || column.role == "id") return;
  static constexpr std::array kUnits = {" hours"sv, " hrs"sv,  " hr"sv,      " minutes"sv,
                                        " mins"sv,  " days"sv, " seconds"sv, " secs"sv};
  for (const std::string_view unit : kUnits) {
    if (!words.ends_with(unit) || words.size() == unit.size()) continue;
    const std::string_view what = words.substr(0, words.size() - unit.size());
    // "total hours" or "billable hours" say how much, not how long something took.
    if (what == "total" || what.find(' ') != std::string_view::npos) return;
    for (const std::string& name : {StrCat(what, " time"), StrCat(what, " times")}) {
      if (!AnyColumnHoldsWord(table, name) && !AnyColumnIs(table, column, name)) {
        names.push_back(name);
      }
    }
    return;
  }
}

void AddPayCostNames(const VTable& table, const VColumn& column, std::string_view words,
                     std::vector<std::string>& names) {
  if (words.empty() || PayColumn(table) != &column || AnyColumnHoldsWord(table, "cost") ||
      AnyColumnHoldsWord(table, "costs")) {
    return;
  }
  names.push_back(StrCat(words, " cost"));
  names.push_back(StrCat(words, " costs"));
}

}  // namespace ks::answer
