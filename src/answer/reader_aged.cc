// "people aged 90", "aged 65 or older", "aged 18 to 24", "aged under 5", "employees under 30":
// a condition on the table's one age column, however the question words it. "women aged 65+"
// over a column of age groups holding "65+": the value is read as the group, and "aged" only
// says so.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one visible number column named for an age ("age", "Age (years)", "age_at_death"); null
// when there is none or several.
const VColumn* AgeColumn(const VTable& table) {
  static const RE2 kAge(R"(^(?:age|ages)(?:\s.*)?$|^.*\sage$)");
  return OnlyFigureNamed(table, kAge);
}

// "employees under 30", "customers older than 60", "people are over 40": a bound right after a noun
// of people, with nothing after the number but "years (old)" and the end of a clause. Said of
// people, a bare age is what such a bound is on; a table of people with one age column holds it.
void ReadPeopleOfAge(Road& road, const VTable& table) {
  static const RE2 kPeople(
      R"(\b(people|persons|employees|staff|workers|customers|clients|patients|members|users|)"
      R"(students|respondents|applicants|individuals|men|women|adults|participants|residents|)"
      R"(voters|subscribers|borrowers|passengers|victims)\s+(?:(?:are|is|were|was)\s+)?((under|below|over|above|younger\s+than|)"
      R"(older\s+than)\s+(\d{1,3})(?:\s+(?:years?|yrs?)(?:\s+old)?)?)\s*(?:[?.!,]|$|\b(?:and|or|who|)"
      R"(that|in|on|at|with|from|by|are|is|were|was|have|has|had)\b))");
  re2::StringPiece noun, words, bound, number;
  if (!RE2::PartialMatch(road.lowered, kPeople, &noun, &words, &bound, &number)) return;
  const size_t start = road.OffsetOf(words);
  const size_t end = start + words.size();
  const VColumn* age = AgeColumn(table);
  Choices& choices = road.out.choices;
  int years = 0;
  if (age == nullptr || !road.Free(start, end) ||
      !absl::SimpleAtoi(absl::string_view(number.data(), number.size()), &years) ||
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return filter.column == age->name; })) {
    return;
  }
  const std::string_view said(bound.data(), bound.size());
  const bool below = said == "under" || said == "below" || said.starts_with("younger");
  road.Take(start, end);
  road.TakeIfFree(noun);
  choices.filters.push_back(
      Filter{.column = age->name, .op = below ? "<" : ">", .values = {years}, .from = "user"});
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” is a condition on ", age->name));
}

}  // namespace

void ReadAged(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadPeopleOfAge(road, *table);
  static const RE2 kAged(
      R"(\b(aged\s+(?:(under|below|over|above)\s+)?(\d{1,3})\b(?:\s*(or\s+(?:older|over|more|above)|and\s+(?:over|above|older))|\s*(or\s+(?:younger|under|less|below))|\s*(?:to|-)\s*(\d{1,3})\b)?))");
  re2::StringPiece words, bound, first, at_least, at_most, last;
  if (!RE2::PartialMatch(road.lowered, kAged, &words, &bound, &first, &at_least, &at_most, &last)) {
    return;
  }
  const size_t start = road.OffsetOf(words);
  size_t end = start + words.size();
  // "aged 65+": the sign says "or older".
  const bool plus = end < road.lowered.size() && road.lowered[end] == '+';
  if (plus) ++end;
  const VColumn* age = AgeColumn(*table);
  Choices& choices = road.out.choices;
  if (age == nullptr || !road.Free(start, end) ||
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return filter.column == age->name; })) {
    return;
  }
  int low = 0;
  int high = 0;
  if (!absl::SimpleAtoi(absl::string_view(first.data(), first.size()), &low)) return;
  Filter filter{.column = age->name, .op = "=", .values = {low}, .from = "user"};
  const std::string_view said_bound(bound.data(), bound.size());
  if (!said_bound.empty()) {
    // "aged under 5 or older" says two things at once.
    if (!at_least.empty() || !at_most.empty() || !last.empty()) return;
    filter.op = said_bound == "under" || said_bound == "below" ? "<" : ">";
  } else if (!at_least.empty() || plus) {
    filter.op = ">=";
  } else if (!at_most.empty()) {
    filter.op = "<=";
  } else if (!last.empty()) {
    if (!absl::SimpleAtoi(absl::string_view(last.data(), last.size()), &high) || high <= low) {
      return;
    }
    filter.op = "between";
    filter.values = {low, high};
  }
  road.Take(start, end);
  choices.filters.push_back(std::move(filter));
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” is a condition on ", age->name));
}

void TakeAgedBeforeAgeGroup(Road& road, const VTable* table, const std::vector<Hit>& values) {
  if (table == nullptr) return;
  static const RE2 kAged(R"(\b(aged)\s+)");
  static const RE2 kAgeName(R"(^(?:age|ages)(?:\s.*)?$|^.*\sage$|^.*\sage\s.*$)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece aged;
  while (RE2::FindAndConsume(&rest, kAged, &aged)) {
    const size_t start = road.OffsetOf(aged);
    const size_t end = start + aged.size();
    const size_t value_at = road.lowered.find_first_not_of(' ', end);
    if (!road.Free(start, end) || value_at == std::string::npos) continue;
    const Hit* value = KeptValueAt(road, values, value_at);
    if (value == nullptr || !RE2::FullMatch(value->term->col->words, kAgeName)) continue;
    road.Take(start, end);
    road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                    "” says the value is of ", value->term->col->name));
    return;
  }
}

}  // namespace ks::answer::internal
