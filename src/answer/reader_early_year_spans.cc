// Spans of years over a year column reaching back before the years read as periods: "the
// average wheat price between 1600 and 1700", "from 1600 to 1700", "before 1650" and "after
// 1700" keep the rows of those years, as "in 1700" keeps one year's. Years from 1800 on are read
// as periods and left to that reading.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr int kLastEarlyYear = 1799;  // later years are read as periods
constexpr int kLatestYear = 2100;

// "in 1500 m", "after 1200 cc": a number of a unit, no year.
bool UnitAfter(const Road& road, size_t end) {
  static const RE2 kUnitAfter(
      R"(^\s*(?:m|km|metres?|meters?|miles?|yards?|ft|feet|kg|cc|hp|cm|mm|points?|%)(?:\b|$))");
  return RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kUnitAfter);
}

// The one year column of the table, and the earliest year its samples hold (0 when none was
// sampled); nullopt where there is no such column or two of them, or a sample is no year.
struct YearColumn {
  const VColumn* column = nullptr;
  int earliest = 0;
};
std::optional<YearColumn> OnlyYearColumn(const VTable& table) {
  YearColumn found;
  for (const VColumn& column : table.Columns()) {
    if (!YearNumber(column) || column.personal) continue;
    if (found.column != nullptr) return std::nullopt;
    found.column = &column;
  }
  // A year of one edge of something ("start_year" beside "start_age") is said by its verb, which
  // this reading does not weigh: only the plain year of each row is kept by a span.
  if (found.column == nullptr || Words(found.column->name) != "year") return std::nullopt;
  if (!found.column->samples.empty()) {
    found.earliest = kLastEarlyYear + 1;
    for (const std::string& cell : found.column->samples) {
      int value = 0;
      if (!absl::SimpleAtoi(cell, &value)) return std::nullopt;
      found.earliest = std::min(found.earliest, value);
    }
  }
  return found;
}

int YearOf(const re2::StringPiece& said) {
  int value = 0;
  return absl::SimpleAtoi(absl::string_view(said.data(), said.size()), &value) ? value : 0;
}

}  // namespace

bool ReadEarlyYearSpans(Road& road, const VTable* table) {
  static const RE2 kSpan(
      R"(\b(?:between|from)\s+(1\d{3})\s+(?:and|to|through|until|till)\s+((?:1\d|20)\d{2})\b)");
  static const RE2 kBound(R"(\b(before|prior\s+to|after|since)\s+(1\d{3})\b)");
  // Over a span the rows of many years are taken together: only as the question says ("the
  // average", "how many"), never as a bare figure ("what were the wages"), which would add up
  // levels that do not add up.
  static const RE2 kTakenTogether(
      R"(\b(?:average|avg|mean|median|total|sum|how\s+many|number\s+of|count|highest|lowest|)"
      R"(maximum|minimum|max|min)\b)");
  if (table == nullptr || road.out.choices.period ||
      !RE2::PartialMatch(road.lowered, kTakenTogether)) {
    return false;
  }
  const std::optional<YearColumn> year = OnlyYearColumn(*table);
  if (!year) return false;
  const auto on_year = [&](const Filter& filter) { return filter.column == year->column->name; };
  if (std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(), on_year)) {
    return false;
  }
  Filter filter{.column = year->column->name, .from = "user"};
  size_t start = 0;
  size_t end = 0;
  re2::StringPiece first, last, word;
  if (RE2::PartialMatch(road.lowered, kSpan, &first, &last)) {
    const int from = YearOf(first);
    const int to = YearOf(last);
    // Spans that begin from 1800 on are periods; a span before every sampled year holds no row.
    if (from > kLastEarlyYear || from < year->earliest || to <= from || to > kLatestYear) {
      return false;
    }
    start = road.OffsetOf(first);
    end = road.OffsetOf(last) + last.size();
    filter.op = "between";
    filter.values = {from, to};
  } else if (RE2::PartialMatch(road.lowered, kBound, &word, &first)) {
    const int value = YearOf(first);
    if (value > kLastEarlyYear || value < year->earliest) return false;
    start = road.OffsetOf(word);
    // "the year after 1700", "just before 1650": the row next to that year, not a span.
    static const RE2 kNextTo(
        R"(\b(?:year|years|decade|one|day|month|season|right|just|immediately|shortly|soon)\s+$)");
    if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kNextTo)) return false;
    end = road.OffsetOf(first) + first.size();
    const std::string_view said(word.data(), word.size());
    filter.op = said == "after" ? ">" : said == "since" ? ">=" : "<";
    filter.values = {value};
  } else {
    return false;
  }
  if (!road.Free(start, end) || UnitAfter(road, end)) return false;
  road.Take(start, end);
  // "between" and "from" stand before the span's first year.
  static const RE2 kOpening(R"(\b(between|from)\s+$)");
  re2::StringPiece opening;
  if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kOpening, &opening)) {
    road.TakeIfFree(opening);
  }
  road.out.choices.filters.push_back(filter);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” are the ",
                                  year->column->name, " years kept"));
  return true;
}

}  // namespace ks::answer::internal
