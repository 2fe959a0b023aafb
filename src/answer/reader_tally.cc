// Cross tables of counts: (eye, hair, people) or (height, finger, count) hold one row for each
// combination of their categories, and a whole number of how many things stand at it. A row is
// no thing: "how many", "the most common hair colour" and "which height had the most" add the
// counts up, and an average of a category ("the average height") is of the things, weighted by
// the count, never of the rows. A reading that would count or average the rows is turned to the
// counts where it can be and left unsure where it cannot.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/counted_noun.h"
#include "answer/figure_names.h"
#include "answer/month_numbers.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/text_date_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Fewer rows than this, or fewer categories, say too little to tell a cross table from a list.
constexpr int64_t kFewestTallyRows = 4;
constexpr size_t kFewestCategories = 2;

bool WholeCounts(const VColumn& column) {
  return WholeNumberColumn(column) && (!column.least || *column.least >= 0);
}

// A name that says only that the column counts whatever each row stands for: a word of
// counting, or people as such.
bool NamedAsAnyCount(const VColumn& column) {
  static const absl::flat_hash_set<std::string_view> kPeopleNames = {
      "number", "people", "men", "women", "children", "individuals"};
  return NamedAsCount(column) || kPeopleNames.contains(Words(column.name));
}

// A name that says the column counts what each row stands for: one that says only so, or a
// plural noun of the things counted ("cases", "applicants").
bool NamedAsTally(const VColumn& column) {
  if (NamedAsAnyCount(column)) return true;
  const std::string words = Words(column.name);
  return words.find(' ') == std::string::npos && words.size() > 3 && EndsInRegularPlural(words) &&
         Singular(words) != words;
}

std::string LastWord(const std::string& words) {
  const size_t space = words.rfind(' ');
  return space == std::string::npos ? words : words.substr(space + 1);
}

// A column of dates, years, months or other spans of time. A whole number kept for each period
// and region ("sales by region and month") is a figure of that period, not a tally of things
// that stand at a combination, so such a table is no cross table of counts.
bool KeptOverTime(const VColumn& column) {
  static const absl::flat_hash_set<std::string_view> kPeriods = {
      "date", "day", "week", "month", "quarter", "year", "season", "period", "hour", "time"};
  if (column.kind == "date" || YearNumber(column) || HoldsMonthNumbers(column)) return true;
  if (kPeriods.contains(Singular(LastWord(Words(column.name))))) return true;
  return !column.samples.empty() &&
         std::all_of(column.samples.begin(), column.samples.end(),
                     [](const std::string& sample) { return MonthNamed(sample).has_value(); });
}

// True for a column whose values repeat across the others, as a category's do: one value
// throughout, or a different one on every row, is no category.
bool Category(const VColumn& column, int64_t rows) {
  return column.distinct >= 2 && column.distinct < rows && column.filled == rows &&
         (column.kind == "text" || column.kind == "number" || column.kind == "bool") &&
         !KeptOverTime(column);
}

const VColumn* WorkOutTallyCount(const VTable& table) {
  if (table.rows < kFewestTallyRows) return nullptr;
  const VColumn* count = nullptr;
  size_t categories = 0;
  // The product of the categories' different values; one row per combination when it meets the
  // row count. Stops growing once past it.
  int64_t combinations = 1;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    if (WholeCounts(column) && NamedAsTally(column)) {
      if (count != nullptr) return nullptr;
      count = &column;
      continue;
    }
    if (!Category(column, table.rows)) return nullptr;
    ++categories;
    if (combinations <= table.rows) combinations *= column.distinct;
  }
  if (count == nullptr || categories < kFewestCategories || combinations != table.rows) {
    return nullptr;
  }
  return count;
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

bool PlainFigure(const Measure& measure) {
  return measure.per.empty() && measure.over.empty() && measure.plus.empty() &&
         measure.less.empty() && measure.pair.empty();
}

}  // namespace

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
      if (choices.having || counts_category || (noun && !NamedAsAnyCount(*count))) return unsure();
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
