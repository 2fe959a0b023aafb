// A wide table that keeps its one figure in a column per year named by the year alone ("2015",
// "FY2015", "fy_2015") and has no date: "which account had the most in 2016" and "user fees
// for IRS in FY2016" ask that figure of the year's column, though no word names the figure; a
// financial year's column only of a financial year said.
// Only where no figure was read otherwise, the question's one period is a whole year, the table
// keeps two such years or more and one of them is the year asked; a column naming its figure
// beside the year ("sales 2016" and "cost 2016") is left to the words that name it. An average
// word said with the year ("average per account in FY2015") averages that column over the rows.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

struct KeptYear {
  int year = 0;
  bool fiscal = false;  // named as a financial year ("FY2016")
};

// The year a column named by its year alone keeps, a financial year's mark allowed before it.
std::optional<KeptYear> YearAlone(const VColumn& column) {
  static const RE2 kYearAlone(R"(^(fy|fiscal year|financial year)? ?'?((?:19|20)\d\d)$)");
  std::string mark;
  std::string digits;
  int year = 0;
  if (!RE2::FullMatch(Words(column.name), kYearAlone, &mark, &digits) ||
      !absl::SimpleAtoi(digits, &year)) {
    return std::nullopt;
  }
  return KeptYear{.year = year, .fiscal = !mark.empty()};
}

// The column kept for `year` among two or more named by their year alone; null when the table
// keeps no such columns, none for that year, or holds a date or year number to read it on. A
// financial year's column is asked only by a financial year (`fiscal`): it need not run with the
// calendar year of its number.
const VColumn* ColumnOfYear(const Vocab& vocab, const VTable& table, int year, bool fiscal) {
  if (DefaultDate(vocab, table) != nullptr) return nullptr;
  const VColumn* found = nullptr;
  size_t years = 0;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    if (YearNumber(column)) return nullptr;
    const std::optional<KeptYear> kept = YearAlone(column);
    if (!kept) continue;
    if (column.kind != "number" || column.personal) return nullptr;
    ++years;
    if (kept->year == year && (fiscal || !kept->fiscal)) {
      if (found != nullptr) return nullptr;
      found = &column;
    }
  }
  return years >= 2 ? found : nullptr;
}

// A verb of getting before the extreme only says how the figure was come by ("which account
// brought in the most"), as the column's name says nothing of the way money went.
void TakeGettingVerbBeforeExtreme(Road& road) {
  static const RE2 kGettingVerb(
      R"(\b((?:brought|took)\s+in|earned|received|collected|raised|generated)\s+)"
      R"((?:the\s+)?(?:most|least|highest|lowest|largest|smallest|biggest)\b)");
  re2::StringPiece verb;
  if (!RE2::PartialMatch(road.lowered, kGettingVerb, &verb)) return;
  // "in" may be read already as the start of a period; the verb's own word is what is left.
  const size_t start = road.OffsetOf(verb);
  const size_t word_end = std::min(road.lowered.find(' ', start), start + verb.size());
  if (road.Free(start, word_end)) road.Take(start, word_end);
  road.TakeIfFree(verb);
}

// "average per account in FY2015", "the median FY2015": the one free word of an average said
// beside the year is how the year's figure is taken over the rows; else it is added up. A word
// an average is set against ("above average") is a bound, not the figure's.
std::string TakeAverageOfYear(Road& road, const VTable& table) {
  static const RE2 kAverage(R"(\b(average|avg|mean|median)\b)");
  static const RE2 kAgainst(R"(\b(?:above|below|over|under|than)\s+(?:the\s+)?$)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  std::optional<ByteSpan> found;
  std::string agg;
  while (RE2::FindAndConsume(&rest, kAverage, &word)) {
    const ByteSpan span = road.SpanOf(word);
    if (!road.Free(span.start, span.end)) continue;
    if (found || RE2::PartialMatch(re2::StringPiece(road.lowered.data(), span.start), kAgainst)) {
      return "sum";
    }
    found = span;
    agg = word == "median" ? "median" : "avg";
  }
  if (!found) return "sum";
  // "average per account": over a list of one account a row, the average of the rows; where a
  // name stands on two rows, an average per name and one per row differ, and neither is read.
  Choices& choices = road.out.choices;
  for (auto grouping = choices.groupings.begin(); grouping != choices.groupings.end(); ++grouping) {
    const auto said = road.out.group_at.find(grouping->column);
    if (said == road.out.group_at.end() || !grouping->grain.empty()) continue;
    const std::string before = PrefixBefore(road, said->second);
    if (!before.ends_with("per") && !before.ends_with("across")) continue;
    const VColumn* column = table.Column(grouping->column);
    if (column == nullptr || !EachOnItsOwnRow(table, *column)) return "sum";
    road.out.group_at.erase(said);
    choices.groupings.erase(grouping);
    if (choices.groupings.empty()) {
      choices.output = "number";
      choices.output_from = "user";
      road.out.wants_rank = false;
    }
    break;
  }
  road.Take(found->start, found->end);
  return agg;
}

}  // namespace

const VColumn* YearColumnOfPeriod(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (!choices.period || choices.compare || choices.period->relative) return nullptr;
  const Period& period = *choices.period;
  const std::string& said = period.phrase.empty() ? period.label : period.phrase;
  // A financial year is named by its number whatever month the organisation's year starts in.
  static const RE2 kFiscalYear(R"(^(?:in\s+)?(?:fy|fiscal\s+year|financial\s+year)\s*'?(\d{4})$)");
  int fiscal_year = 0;
  const bool fiscal = RE2::FullMatch(Lower(TrimSpace(said)), kFiscalYear, &fiscal_year);
  const std::optional<int> year = fiscal ? std::optional<int>(fiscal_year) : CalendarYearOf(period);
  if (!year) return nullptr;
  return ColumnOfYear(road.vocab, table, *year, fiscal);
}

void ReadPeriodAsYearColumn(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.measures.empty()) return;
  const VColumn* column = YearColumnOfPeriod(road, *table);
  if (column == nullptr) return;
  const Period& period = *choices.period;
  const std::string& said = period.phrase.empty() ? period.label : period.phrase;
  choices.measures.push_back(
      Measure{.column = column->name, .agg = TakeAverageOfYear(road, *table), .from = "user"});
  TakeGettingVerbBeforeExtreme(road);
  road.out.hints.push_back(StrCat("“", said, "” is the figure of the column ", column->name));
  choices.period.reset();
}

}  // namespace ks::answer::internal
