// Words that say how a figure is taken over the rows without naming an aggregation the measure
// reads: "the combined market cap" is its total, "on average, what is the salary" its average,
// and "among NASDAQ stocks" names the rows the figure is over, as a value or the rows' noun.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool TakeIfFree(Road& road, size_t start, size_t end) {
  if (!road.Free(start, end)) return false;
  road.Take(start, end);
  return true;
}

// "the combined gold cost", "the combined total revenue", "all epic items combined": a sum said
// with "combined" is the sum the reading already has.
void ReadCombined(Road& road) {
  const std::vector<Measure>& measures = road.out.choices.measures;
  if (measures.empty() || std::any_of(measures.begin(), measures.end(), [](const Measure& m) {
        return m.agg != "sum" || m.column == "*";
      })) {
    return;
  }
  static const RE2 kBefore(R"((?:^|[^\w])(combined)\s+(?:total\s+)?$)");
  for (const auto& [column, at] : road.measure_at) {
    re2::StringPiece word;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kBefore, &word)) continue;
    const size_t start = road.OffsetOf(word);
    if (TakeIfFree(road, start, start + word.size())) {
      road.out.hints.push_back(StrCat("“combined” adds up ", column));
    }
  }
  // "... of all epic items combined?" closes the question.
  static const RE2 kClosing(R"(\b(combined|together|altogether)\s*[?.!]?\s*$)");
  re2::StringPiece closing;
  if (road.out.choices.groupings.empty() && RE2::PartialMatch(road.lowered, kClosing, &closing)) {
    const size_t start = road.OffsetOf(closing);
    TakeIfFree(road, start, start + closing.size());
  }
}

// True when nothing is grouped, or only the column a condition keeps to two values.
bool GroupedOnlyByTwoOptions(const Choices& choices) {
  if (choices.groupings.empty()) return true;
  const Grouping& grouping = choices.groupings.front();
  return choices.groupings.size() == 1 && grouping.grain.empty() &&
         std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
           return filter.op == "in" && filter.values.size() == 2 &&
                  EqualFold(filter.column, grouping.column);
         });
}

// "On average, what is the salary of data analysts?", "which get more mpg on average, A or B":
// the one figure asked is averaged over the rows. Not where the question also asks for a total
// or a count, whose average over what is not said ("on average, how many orders ..."), nor per
// group.
void ReadOnAverage(Road& road, const VTable& table) {
  static const RE2 kOpening(R"(^\s*(on\s+(?:the\s+)?average)\b\s*,?)");
  static const RE2 kAnywhere(R"(\b(on\s+(?:the\s+)?average)\b)");
  static const RE2 kOtherAggregation(
      R"(\b(?:total|sum|combined|altogether|how\s+many|number\s+of|count|median|average\s+of)\b)");
  re2::StringPiece words;
  const bool opening = RE2::PartialMatch(road.lowered, kOpening, &words);
  if (!opening && (!RE2::PartialMatch(road.lowered, kAnywhere, &words) ||
                   RE2::PartialMatch(road.lowered, kOtherAggregation))) {
    return;
  }
  // Averaged per group, the rows of a group may be other things than those meant ("on average,
  // which month sells the most" asks of months, not of single sales); grouped only by the column
  // of two options named ("which sex ..., male or female"), each option's rows are those meant.
  std::vector<Measure>& measures = road.out.choices.measures;
  if (measures.size() != 1 || !GroupedOnlyByTwoOptions(road.out.choices) ||
      measures.front().measure_id != 0 ||
      (measures.front().agg != "sum" && measures.front().agg != "avg")) {
    return;
  }
  const VColumn* column = table.Column(measures.front().column);
  const size_t start = road.OffsetOf(words);
  const std::string_view after = std::string_view(road.lowered).substr(start + words.size());
  if (column == nullptr || column->kind != "number" ||
      RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kOtherAggregation)) {
    return;
  }
  if (!TakeIfFree(road, start, start + words.size())) return;
  measures.front().agg = "avg";
  road.out.hints.push_back(StrCat("“", road.question.substr(start, words.size()), "” averages ",
                                  column->name, " over the rows"));
}

// True when every byte from `from` up to the row noun at `noun_at` is taken or blank: the words
// between were all read as the condition.
bool RowNounRightAfterTaken(const Road& road, size_t from, size_t noun_at) {
  for (size_t at = from; at < noun_at; ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return false;
  }
  return true;
}

// "the highest dividend yield among NASDAQ stocks", "among items that ...": "among" before a
// value read as a condition or before the rows' own noun says which rows the figure is over.
void ReadAmong(Road& road, const std::vector<Hit>& accepted) {
  static const RE2 kAmong(R"(\b(among(?:st)?)\s+(?:all\s+)?(?:(?:the|those|these)\s+)?()\w)");
  re2::StringPiece rest(road.lowered), word, next;
  while (RE2::FindAndConsume(&rest, kAmong, &word, &next)) {
    const size_t next_at = road.OffsetOf(next);
    const bool names_rows = std::any_of(accepted.begin(), accepted.end(), [&](const Hit& hit) {
      return hit.a == next_at && (hit.term->kind == "value" || hit.term->kind == kRowNoun);
    });
    // "among the 4-star characters": a condition read by its own step, then the rows' noun.
    const bool rows_after_condition =
        std::any_of(accepted.begin(), accepted.end(), [&](const Hit& hit) {
          return hit.a > next_at && hit.term->kind == kRowNoun &&
                 road.lowered.find_first_of(",;?", next_at) > hit.a &&
                 !road.Free(next_at, next_at + 1) && RowNounRightAfterTaken(road, next_at, hit.a);
        });
    const bool grouped = std::any_of(road.out.group_at.begin(), road.out.group_at.end(),
                                     [&](const auto& entry) { return entry.second == next_at; });
    if (!(names_rows || rows_after_condition) || grouped || road.Free(next_at, next_at + 1)) {
      continue;
    }
    const size_t start = road.OffsetOf(word);
    TakeIfFree(road, start, start + word.size());
  }
}

}  // namespace

void ReadAggregateWords(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  if (table == nullptr) return;
  ReadCombined(road);
  ReadOnAverage(road, *table);
  ReadAmong(road, accepted);
}

}  // namespace ks::answer::internal
