// Cross tables of counts: (eye, hair, people) or (height, finger, count) hold one row for each
// combination of their categories, and a whole number of how many things stand at it. A row is
// no thing: "how many", "the most common hair colour" and "which height had the most" add the
// counts up, and an average of a category ("the average height") is of the things, weighted by
// the count, never of the rows. A reading that would count or average the rows is turned to the
// counts where it can be and left unsure where it cannot.
#include "answer/reader_tally.h"

#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/count_tables.h"
#include "answer/counted_noun.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the count, named only as one or as people, may count whatever noun the question
// says of people or none: counts of things of their own ("cases") count only those.
bool CountsAnyNoun(const VColumn& count, std::string_view noun) {
  const CountName name = CountNameOf(count);
  if (name == CountName::kOnly) return true;
  const size_t space = noun.rfind(' ');
  return name == CountName::kPeople &&
         PeopleNoun(space == std::string_view::npos ? noun : noun.substr(space + 1));
}

const VColumn* WorkOutTallyCount(const VTable& table) {
  const CountTable found = CountTableOf(table);
  return found.grid ? found.counts.front() : nullptr;
}

// "How many rows", "number of combinations": the rows themselves are asked for.
bool RowsAsked(const Road& road) {
  static const RE2 kRows(
      R"(\b(?:how\s+many|number\s+of|count\s+of)\s+(?:the\s+)?(?:rows|records|entries|lines|cells|combinations|categories|groups)\b)");
  return RE2::PartialMatch(road.lowered, kRows);
}

// True when a word of the noun counted names one of the categories ("how many hair colours",
// "the number of grades"): those are different values or combinations, which no sum of the
// counts gives, and which the rows give only where no combination holds none.
bool NamesACategory(const VTable& table, const VColumn& count, std::string_view noun) {
  for (absl::string_view said :
       absl::StrSplit(absl::string_view(noun.data(), noun.size()), ' ', absl::SkipEmpty())) {
    const std::string said_word = Singular(std::string_view(said.data(), said.size()));
    for (const VColumn& column : table.Columns()) {
      if (column.hidden || &column == &count) continue;
      for (absl::string_view named : absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty())) {
        if (Singular(std::string_view(named.data(), named.size())) == said_word) return true;
      }
    }
  }
  return false;
}

}  // namespace

bool PlainFigure(const Measure& measure) {
  return measure.per.empty() && measure.over.empty() && measure.plus.empty() &&
         measure.less.empty() && measure.pair.empty();
}

const VColumn* TallyCount(const VTable& table) {
  return KeptColumnAt(table, table.Terms().tally_count.Get(
                                 [&] { return KeptIndexOf(table, WorkOutTallyCount(table)); }));
}

bool WeighRowsOfTally(Road& road, const VTable* table) {
  if (table == nullptr) return true;
  const VColumn* count = TallyCount(*table);
  if (count == nullptr) return true;
  Choices& choices = road.out.choices;
  const bool on_count =
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return filter.column == count->name; });
  // A cell may hold none where the smallest count is 0 or not known.
  const bool some_hold_none = !count->least || *count->least <= 0;
  const std::optional<std::string> noun = CountedNoun(road.lowered);
  const bool counts_category = noun && NamesACategory(*table, *count, *noun);
  // Leaves the reading unsure, saying why, so that the decline tells what the rows stand for.
  const auto unsure = [&] {
    road.out.hints.push_back(StrCat("each row of ", table->ref, " stands for as many as its ",
                                    count->name, "; this figure is not one of those things"));
    return false;
  };
  bool turned = false;
  for (Measure& measure : choices.measures) {
    if (measure.measure_id != 0) continue;
    if (measure.column == count->name) {
      // Added up already, by a step that took the noun for what the counts count.
      if (measure.agg == "sum" && counts_category) return unsure();
      continue;
    }
    if (measure.agg == "count" && measure.column == "*") {
      // A condition on the count itself ("how many had no cases") or rows named as rows count
      // the rows; a bound on each group's count would need to be read again over the sums.
      if (on_count || RowsAsked(road)) continue;
      // The categories are counted by their values, not by the things at them; and where the
      // counts are of things of their own ("cases"), another noun may count something else.
      if (choices.having || counts_category || (noun && !CountsAnyNoun(*count, *noun))) {
        return unsure();
      }
      // Every value of a category stands on as many rows as any other: ranked or counted by
      // rows, none would stand out.
      measure = Measure{.column = count->name, .agg = "sum", .from = "user"};
      turned = true;
      continue;
    }
    // The different values kept by a condition on another category take in those of
    // combinations that may stand for nothing ("how many hair colours among green eyes").
    if (measure.agg == "count_distinct") {
      if (some_hold_none && !on_count && !choices.filters.empty()) return unsure();
      continue;
    }
    const VColumn* averaged = table->Column(measure.column);
    if (measure.agg == "avg" && averaged != nullptr && averaged->kind == "number" &&
        PlainFigure(measure)) {
      measure.weight = count->name;
      road.out.hints.push_back(StrCat("the average of ", measure.column,
                                      " counts each row as many times as its ", count->name));
      continue;
    }
    // The smallest or largest of a category is of the things only where every row has some.
    if ((measure.agg == "min" || measure.agg == "max") && !some_hold_none) continue;
    // A total or a median of a category, a count of its cells, or an extreme among rows that
    // may stand for nothing: not of the things counted.
    return unsure();
  }
  if (turned) {
    road.out.hints.push_back(StrCat("each row of ", table->ref,
                                    " is one combination standing for as many as its ", count->name,
                                    ", added up"));
  }
  return true;
}

}  // namespace ks::answer::internal
