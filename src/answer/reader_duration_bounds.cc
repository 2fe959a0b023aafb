// A bound said as a length of time with no column named: "how many songs are under three minutes
// long", "which races took longer than 2 hours". The table's one column of times kept as text (a
// track's "3:46", a race's "1:02:28") holds such lengths, compared in seconds as when the column
// is named ("a length under 3 minutes"). Only seconds, minutes and hours are read: a bound in
// days or weeks is more often on a span between dates. Where the table has no such column, or
// several, or the bound is said twice or after a negation, the words stay unread.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/text_duration_forms.h"
#include "answer/unit_words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

std::string_view OperatorOfLength(std::string_view said) {
  if (said.starts_with("at least") || said.starts_with("no less") ||
      said.starts_with("no shorter")) {
    return ">=";
  }
  if (said.starts_with("at most") || said.starts_with("no more") || said.starts_with("no longer")) {
    return "<=";
  }
  if (said.starts_with("under") || said.starts_with("below") || said.starts_with("less") ||
      said.starts_with("shorter")) {
    return "<";
  }
  return ">";
}

}  // namespace

void ReadBoundOfOneDuration(Road& road, const VTable* table) {
  static const RE2 kBound(StrCat(
      R"(\b((under|over|below|above|(?:less|more|longer|shorter)\s+than|at\s+(?:least|most)|)",
      R"(no\s+(?:more|less|longer|shorter)\s+than)\s+(\d{1,4}(?:\.\d+)?|)", kNumberWordsToTwenty,
      R"()\s+(seconds?|secs?|minutes?|mins?|hours?|hrs?)(?:\s+(?:long|in\s+length))?)\b)"));
  static const RE2 kNegation(R"(\b(?:not|never|no)\s+$)");
  if (table == nullptr) return;
  const VColumn* lengths = OnlyColumnWhere(*table, [](const VColumn& column) {
    return !column.hidden && column.kind == "number" &&
           IsDurationUnit(column.text_number.value_or(""));
  });
  if (lengths == nullptr) return;
  re2::StringPiece rest(road.lowered), whole, comparison, number, unit;
  if (!RE2::FindAndConsume(&rest, kBound, &whole, &comparison, &number, &unit) ||
      RE2::PartialMatch(rest, kBound)) {
    return;
  }
  const ByteSpan said = road.SpanOf(whole);
  const std::optional<double> amount = NumberOf(std::string_view(number.data(), number.size()));
  const std::optional<double> seconds =
      SecondsOfTimeWord(std::string_view(unit.data(), unit.size()));
  if (!amount || !seconds || !road.Free(said.start, said.end) ||
      RE2::PartialMatch(re2::StringPiece(road.lowered.data(), said.start), kNegation)) {
    return;
  }
  Choices& choices = road.out.choices;
  for (const Filter& filter : choices.filters) {
    if (filter.column == lengths->name) return;
  }
  road.Take(said.start, said.end);
  const double bound = *amount * *seconds;
  choices.filters.push_back(Filter{
      .column = lengths->name,
      .op = std::string(OperatorOfLength(std::string_view(comparison.data(), comparison.size()))),
      .values = {JsonNumber(bound)},
      .from = "user"});
  // Said in a unit of time, the bound is already in the column's seconds.
  road.time_bounds_in_units.emplace_back(lengths->name, bound);
  road.out.hints.push_back(StrCat("“", road.question.substr(said.start, said.end - said.start),
                                  "” is a condition on ", lengths->name));
}

}  // namespace ks::answer::internal
