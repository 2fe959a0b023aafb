#include "answer/terse_forms.h"

#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// "no. of cars", "no of goals": the abbreviation of "number", never the negation, which takes
// no "of" after it.
// "# of days" is the sign written for "number" before "of"; a "#" elsewhere ("#1") is left.
bool SpellOutNumberOf(std::string& text) {
  static const RE2 kNoOf(R"((?i)\bno\.?\s+(of)\b)");
  static const RE2 kSignOf(R"((?i)(^|\s)#\s*(of)\b)");
  const int words = RE2::GlobalReplace(&text, kNoOf, R"(number \1)");
  return words + RE2::GlobalReplace(&text, kSignOf, R"(\1number \2)") > 0;
}

// The words after which a year already says how it bounds the rows, is part of a date, or is a
// figure or a count ("after 2009", "march 2002", "over 2000", "top 2000", "id 2015"), where an
// "in" would change what is asked.
bool SaysHowYearIsMeant(std::string_view word) {
  static const RE2 kWords(
      R"((?i)in|for|of|on|at|during|since|before|after|than|from|to|until|till|through|thru|by|)"
      R"(between|and|or|over|under|above|below|past|about|around|near|exceeding|least|most|)"
      R"(top|bottom|first|last|year|years|season|fy|no|number|id|code|is|was|are|were|be|equals|)"
      R"(within|per|each|every|not|nearly|almost|roughly|exactly|only|up|down|)"
      // A month, quarter or season already makes the year part of a date ("march 2002").
      R"(jan|january|feb|february|mar|march|apr|april|may|jun|june|jul|july|aug|august|sep|sept|)"
      R"(september|oct|october|nov|november|dec|december|q[1-4]|h[12]|quarter|half|week|month|)"
      R"(spring|summer|autumn|fall|winter)");
  return RE2::FullMatch(re2::StringPiece(word.data(), word.size()), kWords);
}

// "max temp 2015": a year as the last word, right after a word that leaves it unplaced.
std::optional<int> PutYearAfterIn(std::string& text) {
  static const RE2 kBareYear(R"((?i)^(.*\b([a-z]+))\s+((?:1[89]|20|21)\d\d)(\s*[?.!]?\s*)$)");
  std::string head, word, year, tail;
  if (!RE2::FullMatch(text, kBareYear, &head, &word, &year, &tail) || SaysHowYearIsMeant(word)) {
    return std::nullopt;
  }
  int value = 0;
  if (!absl::SimpleAtoi(year, &value)) return std::nullopt;
  text = StrCat(head, " in ", year, tail);
  return value;
}

// "2015 total precipitation", "2015: total sales": a year said first, before the words of a
// question, bounds the rows as "in 2015" said last does.
std::optional<int> PutOpeningYearLast(std::string& text) {
  static const RE2 kOpeningYear(
      R"((?i)^\s*((?:1[89]|20|21)\d\d)\s*[:,]?\s+([a-z].*?)(\s*[?.!]?\s*)$)");
  std::string year, rest, tail;
  if (!RE2::FullMatch(text, kOpeningYear, &year, &rest, &tail)) return std::nullopt;
  int value = 0;
  if (!absl::SimpleAtoi(year, &value)) return std::nullopt;
  text = StrCat(rest, " in ", year, tail);
  return value;
}

// "where status = paid", "where series is Government": a condition as code, said the way the
// reader reads a value after its column ("for status paid"). A negation or an empty cell
// ("is not", "is null") is no one value and stays as typed; so does a number, which the reader
// already reads after "where" and which may go on as a bound ("is 180 or more").
bool SpellOutWhereEquals(std::string& text) {
  static const RE2 kWhere(
      R"((?i)\S\s+\b(where\s+([a-z][a-z0-9_.]*(?:\s+[a-z][a-z0-9_.]*){0,2}?)\s*)"
      R"((?:==|=|\bis\b|\bequals\b)\s*)([a-z][^\s=]*))");
  static const RE2 kNoValue(R"((?i)not|no|null|none|empty|blank|missing|unknown|nan)");
  re2::StringPiece clause, column, value;
  if (!RE2::PartialMatch(text, kWhere, &clause, &column, &value) ||
      RE2::FullMatch(value, kNoValue)) {
    return false;
  }
  const size_t start = static_cast<size_t>(clause.data() - text.data());
  const size_t end = static_cast<size_t>(value.data() - text.data());
  text.replace(start, end - start,
               StrCat("for ", std::string_view(column.data(), column.size()), " "));
  return true;
}

// "days of snow", "rainy days in 2012": days said first, with no word asking how many, over a
// table that keeps a row a day ask for the number of them. A word before "days" that places or
// counts them ("last days", "first days", "few days") says no number is asked.
bool SpellOutDaysCounted(std::string& text) {
  static const RE2 kDays(R"((?i)^\s*(([a-z]+)\s+)?days\b)");
  static const RE2 kPlacing(
      R"((?i)last|past|next|first|few|the|all|those|these|recent|which|what|how|many|some|any)");
  std::string before, word;
  if (!RE2::PartialMatch(text, kDays, &before, &word) ||
      (!word.empty() && RE2::FullMatch(word, kPlacing))) {
    return false;
  }
  text.insert(text.find_first_not_of(" \t"), "number of ");
  return true;
}

}  // namespace

std::optional<SpelledOut> SpellOutTerseForms(std::string_view question) {
  SpelledOut spelled{.question = std::string(question)};
  const bool number_of = SpellOutNumberOf(spelled.question);
  const bool where = SpellOutWhereEquals(spelled.question);
  const bool days = !number_of && SpellOutDaysCounted(spelled.question);
  spelled.bare_year = PutYearAfterIn(spelled.question);
  if (!spelled.bare_year) spelled.bare_year = PutOpeningYearLast(spelled.question);
  if (!number_of && !where && !days && !spelled.bare_year) return std::nullopt;
  return spelled;
}

}  // namespace ks::answer::internal
