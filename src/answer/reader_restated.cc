// Words that restate the form of the answer asked: "the revenue of the biggest single sale" is
// the largest figure of one row, not a total; "what share of revenue came from bikes, in
// percent" is the share itself.
#include <re2/re2.h>

#include <string>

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
  const size_t start = road.OffsetOf(said);
  if (road.Free(start, start + said.size())) road.Take(start, start + said.size());
}

}  // namespace

void ReadRestatedForms(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadSingleRowExtreme(road, *table);
  TakePercentOfShare(road);
}

}  // namespace ks::answer::internal
