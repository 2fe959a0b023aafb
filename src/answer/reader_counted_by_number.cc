// "How many trains are there" over a timetable whose Train Name says "Passenger" on most rows and
// whose Train No gives each train its own number: the names are kinds of train, and counting
// them answers 3 where the numbers count 8 trains. Where the things counted by their names are
// also numbered ("<thing> no", "number", "id" or "code") and the numbers are more, the numbers
// are what tells the things apart, so those are counted; "how many train names" still counts the
// names.
#include <re2/re2.h>

#include <array>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

void CountThingsByTheirNumbers(Road& road, const VTable* table) {
  static const RE2 kNamesAsked(R"(\bnames?\b)");
  if (table == nullptr || RE2::PartialMatch(road.lowered, kNamesAsked)) return;
  static constexpr std::string_view kNameWord = " name";
  static constexpr std::array<std::string_view, 4> kNumberWords = {"no", "number", "id", "code"};
  for (Measure& measure : road.out.choices.measures) {
    if (measure.agg != "count_distinct") continue;
    const VColumn* names = table->Column(measure.column);
    if (names == nullptr || names->kind != "text") continue;
    const std::string words = Words(names->name);
    if (!words.ends_with(kNameWord) || words.size() == kNameWord.size()) continue;
    const std::string thing = words.substr(0, words.size() - kNameWord.size());
    const VColumn* numbers = OnlyColumnWhere(*table, [&](const VColumn& column) {
      if (column.hidden || column.personal || column.distinct <= names->distinct) return false;
      const std::string column_words = Words(column.name);
      for (const std::string_view number : kNumberWords) {
        if (column_words == StrCat(thing, " ", number)) return true;
      }
      return false;
    });
    if (numbers == nullptr) continue;
    measure.column = numbers->name;
    road.out.hints.push_back(StrCat("each ", thing, " is told apart by its ", numbers->name,
                                    ", which numbers more of them than ", names->name, " names"));
  }
}

}  // namespace ks::answer::internal
