// Years held over a table of one row a year or a season, where the years one held a place are
// the rows that name them. "Who served the most years as head coach", "which manager coached the
// most seasons": the holder ranked first by the count of rows served the longest ("the fewest
// years": the shortest). Read only where a column of years or seasons holds a different value
// on every row, the holder's column is the one grouping read (said as "which head coach" or "as
// head coach") and holds a value on several rows, and nothing but conditions was read beside it.
// "How many years was the team part of the Preferente division": the count of the rows kept,
// whose words of belonging say no more than the condition does.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The visible column named as the year or the season of each row ("Year", "Season") when it
// holds a different value on every row, so that the rows are the years; null otherwise.
const VColumn* PeriodOfEachRow(const VTable& table) {
  static const RE2 kPeriodName(R"(^(?:year|season)s?$)");
  const VColumn* period = OnlyColumnWhere(table, [&](const VColumn& column) {
    return !column.hidden && !column.personal && column.kind != "date" &&
           RE2::FullMatch(Words(column.name), kPeriodName);
  });
  if (period == nullptr || table.rows <= 0 || period->distinct != table.rows ||
      period->filled != table.rows) {
    return nullptr;
  }
  return period;
}

// The holder's column: the one grouping read, besides the period column that "the most seasons"
// named; null when the reading holds more than that, perhaps the count of rows that "the number
// of years" read, and conditions, or when the holder stands on one row each.
const VColumn* HolderRead(const Road& road, const VTable& table, const VColumn& period) {
  const Choices& choices = road.out.choices;
  const bool rows_counted = choices.measures.empty() || RowsCountedOnly(choices);
  if (!rows_counted || !choices.columns.empty() || choices.compare || choices.period ||
      choices.row_place || choices.having || !choices.share_of.empty() || road.out.wants_share ||
      road.out.wants_change || (choices.top && choices.top->n != 1)) {
    return nullptr;
  }
  const VColumn* holder = nullptr;
  for (const Grouping& grouping : choices.groupings) {
    const VColumn* column = table.Column(grouping.column);
    if (column == &period) continue;
    if (holder != nullptr || column == nullptr) return nullptr;
    holder = column;
  }
  if (holder == nullptr || holder->kind != "text" || OneRowPerValue(table, *holder)) {
    return nullptr;
  }
  return holder;
}

}  // namespace

void ReadMostYearsHeld(Road& road, const VTable* table) {
  static const RE2 kMostYears(
      R"(^\s*(?:who|which\s+[a-z]+(?:\s+[a-z]+)?)\s+)"
      R"(((?:(?:has|had|have)\s+)?(?:served|coached|managed|presided|reigned|ruled|governed|led|)"
      R"(been\s+in\s+office))\s+)"
      R"(((?:for\s+)?the\s+(most|top|greatest|highest|largest|fewest|least|lowest|smallest)\s+)"
      R"((?:number\s+of\s+)?(?:years|seasons))\b)");
  static const RE2 kFewest(R"(fewest|least|lowest|smallest)");
  re2::StringPiece verb, most, degree;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kMostYears, &verb, &most, &degree)) {
    return;
  }
  const VColumn* period = PeriodOfEachRow(*table);
  const VColumn* holder = period != nullptr ? HolderRead(road, *table, *period) : nullptr;
  const bool fewest = RE2::FullMatch(degree, kFewest);
  const size_t verb_at = road.OffsetOf(verb);
  if (holder == nullptr || !road.Free(verb_at, verb_at + verb.size()) ||
      (road.out.choices.top && road.out.choices.top->asc != fewest)) {
    return;
  }
  road.Take(verb_at, verb_at + verb.size());
  road.Take(most);
  Choices& choices = road.out.choices;
  // "The most seasons" named the period column, which is what the rows counted are.
  std::erase_if(choices.groupings,
                [&](const Grouping& grouping) { return grouping.column == period->name; });
  road.out.group_at.erase(period->name);
  choices.measures = {
      Measure{.name = "Number of years", .column = "*", .agg = "count", .from = "user"}};
  choices.top = Top{.n = 1, .asc = fewest, .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("“", road.question.substr(verb_at, verb.size()), " ",
                                  road.question.substr(road.OffsetOf(most), most.size()),
                                  "”: each row of ", table->ref, " is one ", period->name,
                                  ", so the rows of each ", holder->name, " are counted"));
}

void TakeBelongingOfYearsCounted(Road& road, const VTable* table) {
  static const RE2 kYearsCounted(
      R"(^\s*how\s+many\s+(?:years|seasons)\s+(?:was|were|has|have|had|is|are)\b)");
  static const RE2 kBelonging(R"(\b((?:a\s+)?(?:part|member|members)\s+of)\b)");
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kYearsCounted)) return;
  const Choices& choices = road.out.choices;
  const bool rows_counted =
      choices.measures.size() == 1 &&
      (choices.measures.front().agg == "count" || choices.measures.front().agg == "count_distinct");
  const VColumn* period = PeriodOfEachRow(*table);
  const bool kept = std::any_of(choices.filters.begin(), choices.filters.end(),
                                [](const Filter& filter) { return filter.from == "user"; });
  if (!rows_counted || period == nullptr || !kept || !choices.groupings.empty() ||
      (choices.measures.front().agg == "count_distinct" &&
       choices.measures.front().column != period->name) ||
      (choices.measures.front().agg == "count" && choices.measures.front().column != "*")) {
    return;
  }
  re2::StringPiece rest(road.lowered), belonging;
  while (RE2::FindAndConsume(&rest, kBelonging, &belonging)) {
    const ByteSpan span = road.SpanOf(belonging);
    if (!road.Free(span.start, span.end)) continue;
    road.Take(span.start, span.end);
    road.out.hints.push_back(StrCat("“", road.question.substr(span.start, belonging.size()),
                                    "” says only that the rows kept are the years counted"));
  }
}

}  // namespace ks::answer::internal
