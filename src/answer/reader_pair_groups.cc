// "Which city has more SWIFT codes, Berlin or Hamburg?": the group named after "which" is the
// column the two options stand in, so it says only what the options are; what is counted is the
// key column named after "more" (one value a row), as in "does Berlin or Hamburg have more SWIFT
// codes". Grouping by both would rank each city and code pair by its one row.
#include "answer/reader_pair_groups.h"

#include <re2/re2.h>

#include <algorithm>

#include "answer/ascii.h"

namespace ks::answer::internal {
namespace {

// Every row holds its own value; a small table says too little to tell.
constexpr int64_t kFewestKeyRows = 20;

bool CountableKey(const VTable& table, const VColumn& column) {
  return table.rows >= kFewestKeyRows && HoldsOneValueARow(table, column) && !column.personal &&
         column.filled == table.rows;
}

}  // namespace

void DropGroupOfTwoOptions(Road& road, const VTable* table) {
  static const RE2 kWhich(R"(^\s*(?:which|what)\b)");
  static const RE2 kOr(R"(\bor\b)");
  static const RE2 kMoreOrFewer(R"(\b(?:more|fewer|less)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.groupings.size() != 2 || choices.filters.size() != 1 ||
      choices.top || choices.sort || choices.having || !choices.share_of.empty() ||
      !RE2::PartialMatch(road.lowered, kWhich) || !RE2::PartialMatch(road.lowered, kOr) ||
      !RE2::PartialMatch(road.lowered, kMoreOrFewer)) {
    return;
  }
  const bool rows_counted = RowsCountedOnly(choices);
  if (!choices.measures.empty() && !rows_counted) return;
  const Filter& options = choices.filters.front();
  if (options.op != "in" || options.values.size() != 2 || options.from != "user") return;
  const auto of_options = std::find_if(
      choices.groupings.begin(), choices.groupings.end(),
      [&](const Grouping& grouping) { return EqualFold(grouping.column, options.column); });
  if (of_options == choices.groupings.end() || !of_options->grain.empty()) return;
  const Grouping& other = choices.groupings[of_options == choices.groupings.begin() ? 1 : 0];
  const VColumn* key = table->Column(other.column);
  if (key == nullptr || !other.grain.empty() || !CountableKey(*table, *key)) return;
  road.out.group_at.erase(of_options->column);
  choices.groupings.erase(of_options);
}

}  // namespace ks::answer::internal
