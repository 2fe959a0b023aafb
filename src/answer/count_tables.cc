// One test of whether a table holds counts, shared by every reading that adds a count up in
// place of counting rows: the counts by combination ("how many claims in district 2"), the cross
// tables whose categories are ranked and averaged by their counts ("the most common hair
// colour"), and the words about them ("no cases", "the percentage of applicants").
#include "answer/count_tables.h"

#include <absl/container/flat_hash_set.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/figure_names.h"
#include "answer/month_numbers.h"
#include "answer/quantity_names.h"
#include "answer/reader_road.h"
#include "answer/text_date_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Each value of a category stands on at least this many rows on average, as the values of a
// category repeat across the others.
constexpr int64_t kMinRowsPerValue = 2;
// Fewest categories that make rows combinations rather than one row per thing listed.
constexpr size_t kMinCategories = 2;
// Fewer rows than this say too little to tell a cross table from a list.
constexpr int64_t kFewestGridRows = 4;

// True for a number column whose type holds whole numbers.
bool IntegerType(const VColumn& column) {
  return column.kind == "number" && Contains(AsciiLower(column.db_type), "int");
}

// A plural that says an amount rather than things counted: goods as they are packed or sold,
// money, a score or a span of time. A row with "units" or "crates" is a line of goods, and how
// many lines there are is its own question.
bool AmountWord(std::string_view words) {
  static const absl::flat_hash_set<std::string_view> kAmounts = {
      "items",   "pieces", "boxes",    "crates",  "bags",    "sacks",   "bottles", "cans",
      "jars",    "packs",  "packets",  "parcels", "cartons", "pallets", "barrels", "bales",
      "bushels", "loaves", "dozens",   "copies",  "sales",   "shares",  "dollars", "euros",
      "pounds",  "points", "calories", "bytes",   "days",    "weeks",   "months",  "years"};
  return kAmounts.contains(words) || CountsUnits(words) || !QuantityOfUnit(words).empty();
}

std::string LastWord(const std::string& words) {
  const size_t space = words.rfind(' ');
  return space == std::string::npos ? words : words.substr(space + 1);
}

// A column of dates, years, months or other spans of time. A count kept for each period and
// region is a figure of that period: the rows are no cross table of things at combinations.
bool KeptOverTime(const VColumn& column) {
  static const absl::flat_hash_set<std::string_view> kPeriods = {
      "date", "day", "week", "month", "quarter", "year", "season", "period", "hour", "time"};
  if (column.kind == "date" || YearNumber(column) || HoldsMonthNumbers(column)) return true;
  if (kPeriods.contains(Singular(LastWord(ColumnNameWords(column))))) return true;
  return !column.samples.empty() &&
         std::all_of(column.samples.begin(), column.samples.end(),
                     [](const std::string& sample) { return MonthNamed(sample).has_value(); });
}

// True when the column's values repeat as a category's do across the rows. A number is one
// as a code or a measured level ("district 1", a wingspan of 2.5).
bool Category(const VColumn& column, int64_t rows) {
  return column.distinct > 0 && column.distinct * kMinRowsPerValue <= rows &&
         (column.kind == "text" || column.kind == "bool" || column.kind == "number");
}

// A category measured with decimals: a level only where the rows are a full grid, a figure of
// each row otherwise.
bool Measured(const VColumn& column) { return column.kind == "number" && !IntegerType(column); }

// True when the category may be an axis of a cross table: filled on every row, with at least
// two values, none of them a span of time.
bool GridAxis(const VColumn& column, int64_t rows) {
  return column.filled == rows && column.distinct >= 2 && !KeptOverTime(column);
}

}  // namespace

std::string ColumnNameWords(const VColumn& column) {
  return column.words.empty() ? Words(column.name) : column.words;
}

bool PeopleNoun(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kPeople = {
      "people", "persons", "individuals", "men", "women", "children", "adults", "humans"};
  static const RE2 kDoer(R"([a-z]{2,}(?:ants|ents|ers|ors|ees|ists|ians))");
  return kPeople.contains(word) || (RE2::FullMatch(word, kDoer) && !word.ends_with("ments"));
}

CountName CountNameOf(const VColumn& column) {
  static const absl::flat_hash_set<std::string_view> kCountWords = {
      "count", "counts", "n", "f", "cnt", "freq", "frequency", "tally", "number", "total"};
  // A count is a whole number, by the column's type, and never below nothing.
  if (!IntegerType(column) || (column.least && *column.least < 0)) return CountName::kNone;
  const std::string words = ColumnNameWords(column);
  if (kCountWords.contains(words)) return CountName::kOnly;
  if (words.empty() || words.find(' ') != std::string::npos) return CountName::kNone;
  if (PeopleNoun(words)) return CountName::kPeople;
  // A plural noun, with a count's prefix run into it or not: "claims", "ncases".
  if (!EndsInRegularPlural(words) || Singular(words) == words) return CountName::kNone;
  return AmountWord(words) ? CountName::kAmount : CountName::kThings;
}

CountTable CountTableOf(const VTable& table) {
  CountTable found;
  bool amount = false;
  size_t categories = 0;
  bool measured = false;
  bool axes = true;
  // The product of the categories' different values; one row per combination when it meets the
  // row count. Stops growing once past it.
  int64_t combinations = 1;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    const CountName name = CountNameOf(column);
    if (name != CountName::kNone) {
      found.counts.push_back(&column);
      amount = amount || name == CountName::kAmount;
      continue;
    }
    if (!Category(column, table.rows)) return {};
    ++categories;
    measured = measured || Measured(column);
    axes = axes && GridAxis(column, table.rows);
    if (combinations <= table.rows) combinations *= column.distinct;
  }
  if (found.counts.empty() || categories < kMinCategories) return {};
  found.grid = found.counts.size() == 1 && axes && table.rows >= kFewestGridRows &&
               combinations == table.rows;
  if (measured && !found.grid) return {};
  if (amount && !found.grid) {
    // Lines of goods: no table of counts, but their amounts are kept for the counts that do not
    // say what they count.
    std::erase_if(found.counts,
                  [](const VColumn* column) { return CountNameOf(*column) != CountName::kAmount; });
    found.amounts = std::move(found.counts);
    found.counts.clear();
  }
  return found;
}

}  // namespace ks::answer::internal
