// "How many days did X serve", "the number of days that X was in office": where the question's
// own conditions pick rows by a text column of one row per value (a person, a ship), those rows
// are things, not days, and counting them gives one day for each thing named. Such a count is
// left unread; the days come only from a column of days or a span between two dates, which the
// readings before this one take in place of the count.
#include <re2/re2.h>

#include <algorithm>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

void LeaveDaysOfThingsUnread(Road& road, const VTable* table) {
  static const RE2 kDaysCounted(
      R"(^\s*(?:how\s+many|(?:what\s+(?:is|was|were|are)\s+)?the\s+(?:total\s+)?number\s+of)\s+(days)\b)");
  re2::StringPiece days;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kDaysCounted, &days)) return;
  const Choices& choices = road.out.choices;
  const bool rows_counted = RowsCountedOnly(choices) && choices.groupings.empty();
  const bool things_named =
      std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        const VColumn* column = table->Column(filter.column);
        return filter.from == "user" && (filter.op == "=" || filter.op == "in") &&
               column != nullptr && column->kind == "text" && OneRowPerValue(*table, *column);
      });
  if (!rows_counted || !things_named) return;
  const std::string_view said = road.question.substr(road.OffsetOf(days), days.size());
  road.out.leftover.emplace_back(said);
  road.out.hints.push_back(
      StrCat("“", said, "” are no count of the rows named, each of which is one thing"));
}

}  // namespace ks::answer::internal
