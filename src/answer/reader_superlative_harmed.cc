// A list of the dead keeps the day each died ("death_date", "Date of death"): its rows are the
// people killed, so "killed" there keeps every row. Elsewhere it could pick some rows out, and is
// left for the reading to decline.
#include "answer/reader_superlative_harmed.h"

#include <re2/re2.h>

#include <algorithm>

#include "answer/vocab.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the table keeps, on each row, the date its person died.
bool KeepsDateOfDeath(const VTable& table) {
  static const RE2 kDeath(R"(\b(?:death|died|killed)\b)");
  return std::ranges::any_of(table.DateColumns(), [](const VColumn* column) {
    return RE2::PartialMatch(Words(column->name), kDeath);
  });
}

// True when `measure` ranks by an age or a birth.
bool RanksByAge(const Measure& measure) {
  static const RE2 kAge(R"(^age\b|\bage$|\b(?:born|birth|birthday|dob|birthdate)\b)");
  return (measure.agg == "max" || measure.agg == "min") &&
         RE2::PartialMatch(Words(measure.column), kAge);
}

}  // namespace

void TakePersonHarmedAfterAgeWord(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || !choices.top || choices.top->n != 1 || choices.measures.size() != 1 ||
      !RanksByAge(choices.measures.front()) || !KeepsDateOfDeath(*table)) {
    return;
  }
  static const RE2 kHarmed(
      R"(\b(?:oldest|youngest)\s+((?:person|people|man|woman|boy|girl|victim|one)\s+)"
      R"((?:killed|murdered|slain|who\s+died|to\s+die))\b)");
  re2::StringPiece words;
  if (!RE2::PartialMatch(road.lowered, kHarmed, &words)) return;
  const size_t start = road.OffsetOf(words);
  const size_t end = start + words.size();
  // The noun may be taken already as the thing the age word asks for; the rest must be free.
  size_t free_from = start;
  while (free_from < end && road.taken[free_from]) ++free_from;
  if (!road.Free(free_from, end)) return;
  road.Take(free_from, end);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” are the rows, a list of the dead"));
}

}  // namespace ks::answer::internal
