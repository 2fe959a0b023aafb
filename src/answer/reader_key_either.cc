// Two named values set against each other by "more or less" of a thing each row holds one of:
// the things of each are counted, as "which party had more candidates, A or B" counts them,
// and the either-or answer says which count is larger.
#include "answer/reader_key_either.h"

#include <re2/re2.h>

#include "answer/ascii.h"
#include "answer/reader_either.h"
#include "base/strings.h"

namespace ks::answer::internal {

namespace {

// A handful of rows is enough to set two values' counts against each other.
constexpr int64_t kFewestRows = 4;

}  // namespace

void ReadEitherOfKeyCounts(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  static const RE2 kEither(R"(\b(?:more\s+or\s+(?:less|fewer)|(?:less|fewer)\s+or\s+more)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || road.two_rows_read || !choices.measures.empty() || choices.top ||
      choices.sort || choices.having || choices.filters.size() != 1 || !choices.share_of.empty() ||
      choices.groupings.size() != 1 || !choices.columns.empty() ||
      !RE2::PartialMatch(road.lowered, kEither)) {
    return;
  }
  const Grouping grouping = choices.groupings.front();
  const Filter& filter = choices.filters.front();
  const VColumn* key = table->Column(grouping.column);
  if (key == nullptr || !grouping.grain.empty() || filter.op != "in" || filter.values.size() != 2 ||
      filter.from != "user" || EqualFold(filter.column, key->name) || table->rows < kFewestRows ||
      !HoldsOneValueARow(*table, *key) || key->personal || key->filled != table->rows) {
    return;
  }
  const std::vector<Grouping> groupings_before = choices.groupings;
  const std::string output_before = choices.output;
  const std::string output_from_before = choices.output_from;
  choices.measures = {Measure{.column = key->name, .agg = "count_distinct", .from = "user"}};
  choices.groupings = {Grouping{.column = filter.column, .from = "user"}};
  ReadEitherOfTwo(road, table, accepted);
  if (!EitherWords(choices.output)) {
    // Not read as the two counts set against each other: the question stays as it was.
    choices.measures.clear();
    choices.groupings = groupings_before;
    choices.output = output_before;
    choices.output_from = output_from_before;
    return;
  }
  road.out.group_at.erase(key->name);
  road.out.hints.push_back(StrCat("the different values of ", key->name, " are counted"));
}

}  // namespace ks::answer::internal
