// Words that restate the form of the answer asked: "the revenue of the biggest single sale" is
// the largest figure of one row, not a total; "what share of revenue came from bikes, in
// percent" is the share itself; "the top 3 states by sales, highest first" is the ranking as it
// stands.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// "the biggest single sale", "the smallest one order": an extreme of one row, said with "single"
// or "one" before a noun of a row of a sale. The figure measured becomes its largest (or
// smallest) value over the rows.
void ReadSingleRowExtreme(Road& road, const VTable& table) {
  static const RE2 kSingle(
      R"(\b((?:biggest|largest|highest|smallest|lowest)\s+(?:single|one|individual)\s+))"
      R"((sales?|orders?|transactions?|purchases?|deals?|invoices?|payments?|bookings?)\b)");
  Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.output != "number" ||
      choices.compare || choices.top) {
    return;
  }
  Measure& measure = choices.measures.front();
  const VColumn* figure = table.Column(measure.column);
  if (figure == nullptr || figure->kind != "number" || measure.agg != "sum") return;
  re2::StringPiece said, noun;
  if (!RE2::PartialMatch(road.lowered, kSingle, &said, &noun)) return;
  const size_t start = road.OffsetOf(said);
  if (!road.Free(start, start + said.size())) return;
  // The noun may have been read as the rows' already.
  road.Take(start, road.OffsetOf(noun) + noun.size());
  const bool low = said.starts_with("smallest") || said.starts_with("lowest");
  measure.agg = low ? "min" : "max";
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, road.OffsetOf(noun) + noun.size() - start),
             "” asks for the ", low ? "smallest" : "largest", " single ", figure->name));
}

// "in percent", "as a percentage" after a share: the share is what the answer shows.
void TakePercentOfShare(Road& road) {
  static const RE2 kPercent(R"(\b(?:in|as)\s+(?:a\s+)?(percent|percentage|per\s+cent)\b)");
  if (road.out.choices.output != "share" && !road.out.wants_share) return;
  re2::StringPiece said;
  if (!RE2::PartialMatch(road.lowered, kPercent, &said)) return;
  road.TakeIfFree(said);
}

// "the exact job title Software Engineer": "exact" before a column the reading took says the
// value is the whole cell, as a value after its column is read. Where any value was read as a
// part of cells ("contains"), the word asks for what the reading does not do, and stays.
void TakeExactBeforeColumn(Road& road) {
  static const RE2 kExact(R"(\b(exact|precise)\s+()[a-z])");
  const std::vector<Filter>& filters = road.out.choices.filters;
  const bool partial = std::any_of(filters.begin(), filters.end(), [](const Filter& filter) {
    return filter.op == "contains" || filter.op == "starts_with";
  });
  re2::StringPiece word, next;
  if (partial || !RE2::PartialMatch(road.lowered, kExact, &word, &next)) return;
  const size_t start = road.OffsetOf(word);
  const size_t column_at = road.OffsetOf(next);
  if (road.Free(column_at, column_at + 1) || !road.Free(start, start + word.size())) return;
  road.Take(start, start + word.size());
}

// "highest first", "from largest to smallest", "in descending order" after a ranking that already
// stands that way: the words only say how it is shown. Said against the ranking's way ("the top
// 3 ..., lowest first") they ask for another order, which the ranking does not give, and stay.
void TakeOrderOfRanking(Road& road) {
  static const RE2 kOrder(
      R"(\b((?:(?:sorted|ordered|ranked|listed|shown)\s+)?(?:)"
      R"((highest|largest|biggest|greatest|most|lowest|smallest|least|fewest)\s+first|)"
      R"(from\s+(?:the\s+)?(highest|largest|biggest|greatest|most|lowest|smallest|least|fewest))"
      R"((?:\s+to\s+(?:the\s+)?(?:highest|largest|biggest|greatest|most|lowest|smallest|least|fewest))?|)"
      R"(in\s+(descending|ascending|decreasing|increasing)\s+order))\b)");
  const std::optional<Top>& top = road.out.choices.top;
  if (!top || road.out.choices.groupings.empty()) return;
  re2::StringPiece said, first, from, order;
  re2::StringPiece rest(road.lowered);
  while (RE2::FindAndConsume(&rest, kOrder, &said, &first, &from, &order)) {
    const std::string_view way = !first.empty()  ? std::string_view(first.data(), first.size())
                                 : !from.empty() ? std::string_view(from.data(), from.size())
                                                 : std::string_view(order.data(), order.size());
    const bool ascending = way == "lowest" || way == "smallest" || way == "least" ||
                           way == "fewest" || way == "ascending" || way == "increasing";
    // The way word may have been read already as the ranking's own.
    if (ascending != top->asc) continue;
    const size_t start = road.OffsetOf(said);
    road.Take(start, start + said.size());
  }
}

}  // namespace

void ReadRestatedForms(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadSingleRowExtreme(road, *table);
  TakePercentOfShare(road);
  TakeExactBeforeColumn(road);
  TakeOrderOfRanking(road);
}

}  // namespace ks::answer::internal
