// "The difference between the average price in 2019 and the average in 2020": the second side of
// a gap says its aggregate again without the figure, which stands for the same figure. The word
// is read only when it names the aggregate the gap already holds; "the average price in 2019 and
// the total in 2020" sets two different figures against each other and is declined.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// True when `word` names the aggregate `agg`.
bool NamesAggregate(const std::string& word, const std::string& agg) {
  if (word == "average" || word == "mean") return agg == "avg";
  if (word == "total" || word == "sum") return agg == "sum";
  return word == "median" && agg == "median";
}

}  // namespace

void TakeAggregateSaidAgain(Road& road) {
  // The aggregate at the head of the second side, right after the word that joins the sides.
  static const RE2 kAgain(
      R"(\b(?:and|to|with|than)\s+(?:the\s+|its\s+|their\s+)?(average|mean|total|sum|median)\b)");
  const Choices& choices = road.out.choices;
  if (choices.output != "difference" || choices.measures.size() != 1) return;
  const std::string& agg = choices.measures.front().agg;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kAgain, &word)) {
    const size_t start = road.OffsetOf(word);
    const size_t end = std::min(start + word.size(), road.taken.size());
    road.Take(start, end);
    // Another aggregate on the second side is a figure the gap does not hold, even where its
    // word ("total") would pass as a filler: it is left over, so the reading is not complete.
    if (!NamesAggregate(std::string(word), agg)) {
      road.out.leftover.emplace_back(road.question.substr(start, end - start));
    }
  }
}

}  // namespace ks::answer::internal
