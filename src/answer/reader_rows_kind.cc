// The kind of the rows, not a breakdown. "Total sales for corporate customers", "sales of
// furniture products", "profit on products in the chairs sub-category": a plural noun of a text
// column said after a value of another column ("corporate") or after "for", "of", "from", "to",
// "on" or "among" names what the kept rows are about. Read as a grouping it would rank the
// customers one by one and answer with the first of them instead of the one figure asked; only
// "by", "per", "each", "every", "across", "which" or a ranking ask for the groups. A capitalised
// column noun right after a value of another column ("customers in New York City" over state and
// an unsampled city) may end a longer value of its own column, so that reading is given up.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr std::array<std::string_view, 6> kArticles = {"the",   "all",   "its",
                                                       "their", "these", "those"};
constexpr std::array<std::string_view, 7> kRowsWords = {"for", "of",    "from",   "to",
                                                        "on",  "among", "amongst"};
// Verbs after which "by" names who did it ("bought by corporate customers"), not groups.
constexpr std::array<std::string_view, 7> kDoneByVerbs = {
    "bought", "purchased", "paid", "placed", "generated", "earned", "spent"};
constexpr std::array<std::string_view, 7> kOneFigureAggs = {
    "avg", "min", "max", "median", "sum", "count", "count_distinct"};

// Tenths of the rows that must hold a value of their own for a column to name things one row
// each.
constexpr int64_t kThingRowsTenths = 9;

// Words between the rows' word and the noun ("for all large corporate customers"); more say
// something else.
constexpr int kMostWordsBetween = 3;

template <size_t N>
bool OneOf(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The value hit of another column than `column` that ends at `end` (blanks and hyphens
// passed over); null when none.
const Hit* ValueEndingAt(const Road& road, const std::vector<Hit>& values, const VColumn& column,
                         size_t end) {
  for (const Hit& value : values) {
    if (value.term->col == &column || value.b > end) continue;
    const std::string_view between = std::string_view(road.question).substr(value.b, end - value.b);
    if (between.find_first_not_of(" -") == std::string_view::npos) return &value;
  }
  return nullptr;
}

// What the words before the noun at `at` say of it.
enum class Before { kNothing, kValue, kRowsWord, kGroups };

// The word of `text` that ends before `at` (blanks passed over); empty at the start.
std::string_view WordBefore(std::string_view text, size_t at, size_t& start) {
  const size_t end = at == 0 ? std::string_view::npos : text.find_last_not_of(' ', at - 1);
  if (end == std::string_view::npos) {
    start = 0;
    return {};
  }
  const size_t space = text.find_last_of(' ', end);
  start = space == std::string_view::npos ? 0 : space + 1;
  return text.substr(start, end + 1 - start);
}

// What a grouping word at `start` says: "by" after a verb of buying names who bought; "across"
// before a value names the rows of that value ("across furniture products").
Before GroupWordSays(std::string_view text, std::string_view word, size_t start,
                     bool value_between) {
  if (word == "by") {
    size_t verb_start = 0;
    if (OneOf(kDoneByVerbs, WordBefore(text, start, verb_start))) return Before::kRowsWord;
  }
  if (word == "across" && value_between) return Before::kValue;
  return Before::kGroups;
}

// Walks back from `at` over articles and a few words: the first value of another column, word
// of the rows ("for", "of") or grouping word ("by", "each", "which") found decides.
Before SaidBefore(const Road& road, const std::vector<Hit>& values, const VColumn& column,
                  size_t at) {
  static const RE2 kWord(R"(^[a-z0-9][a-z0-9\-']*$)");
  static const RE2 kGroupWord(R"(^(?:by|per|each|every|across|which|what|whose|top|list|show)$)");
  const std::string_view text(road.lowered);
  bool value = false;
  bool all = false;
  for (int words = 0; at > 0 && words <= kMostWordsBetween;) {
    if (const Hit* hit = ValueEndingAt(road, values, column, at)) {
      // A value right before the noun: the rows are of that value, unless a grouping word
      // stands right before it ("which corporate customers").
      value = true;
      at = hit->a;
      ++words;
      continue;
    }
    size_t start = 0;
    const std::string_view word = WordBefore(text, at, start);
    if (word.empty()) break;
    if (RE2::FullMatch(word, kGroupWord)) return GroupWordSays(text, word, start, value);
    if (OneOf(kRowsWords, word)) {
      if (value) return Before::kValue;
      // "the population of all countries" asks for each country's; a value kept ("of all
      // corporate customers") makes them the rows of one figure.
      return all ? Before::kNothing : Before::kRowsWord;
    }
    if (value) return Before::kValue;
    all = all || word == "all";
    if (!RE2::FullMatch(word, kWord) || IsStopWord(word)) {
      if (!OneOf(kArticles, word)) break;
    } else {
      ++words;
    }
    at = start;
  }
  return value ? Before::kValue : Before::kNothing;
}

// True when a value of another column than `column`, or a period, keeps some of the rows.
bool RowsKept(const Road& road, const std::vector<Hit>& values, const VColumn& column) {
  return !road.out.periods.empty() ||
         std::any_of(values.begin(), values.end(),
                     [&](const Hit& value) { return value.term->col != &column; });
}

// True when "how many" or "number of" stands before `at`.
bool CountAskedBefore(const Road& road, size_t at) {
  static const RE2 kCount(R"(\b(?:how\s+many|number\s+of|count\s+of)\b)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kCount);
}

// True when the ranking word stands right before the figure measured, as its own extreme ("the
// highest IMDB rating among horror titles"), and nearly each row is a thing of its own that the
// noun names: the highest of the rows is then the highest of the things. Over rows of sales
// lines the highest line is no customer's figure, and the ranking stays.
bool ExtremeOfThingRows(const Road& road, const Hit& hit) {
  static const RE2 kExtremeBefore(
      R"(\b(?:highest|lowest|largest|smallest|biggest|greatest|maximum|minimum|max|min)\s+$)");
  const std::vector<Measure>& measures = road.out.choices.measures;
  const VTable* table = hit.term->table;
  if (measures.size() != 1 || table == nullptr || table->rows <= 0 ||
      hit.term->col->distinct * 10 < table->rows * kThingRowsTenths) {
    return false;
  }
  return std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
    return figure.column == measures.front().column && figure.end <= hit.a &&
           RE2::PartialMatch(re2::StringPiece(road.lowered.data(), figure.start), kExtremeBefore);
  });
}

// True when the question asks for one figure (or one series over time) and the hit names a
// text column: nothing asks for a ranking, a list or a share.
bool OneFigureAsked(const Road& road, const Hit& hit) {
  const Parsed& out = road.out;
  return hit.term->col != nullptr && hit.term->col->kind == "text" && !out.choices.top &&
         (!out.wants_rank || ExtremeOfThingRows(road, hit)) && !out.wants_list &&
         !out.wants_share && out.choices.chart.empty();
}

// True when each word of `text` opens with a capital and goes on in small letters: "New York",
// "City"; not "SWIFT" nor "city".
bool TypedAsName(std::string_view text) {
  bool word_start = true;
  bool any = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ' ') {
      word_start = true;
      continue;
    }
    if (absl::ascii_isupper(byte) != word_start) return false;
    word_start = false;
    any = true;
  }
  return any;
}

bool WhollySampled(const VColumn& column) {
  return column.distinct >= 0 && column.samples.size() >= static_cast<size_t>(column.distinct);
}

// True when two values of one other column than `column` are offered right before `at`, "A or
// B" ("did DEM or REP candidates have more receipts"): the noun says what kind of rows the two
// options keep, whatever figure they are then set against on.
bool OptionsOfferedRightBefore(const Road& road, const std::vector<Hit>& values,
                               const VColumn& column, size_t at) {
  static const RE2 kOr(R"(^\s*,?\s*or\s+$)");
  const Hit* second = ValueEndingAt(road, values, column, at);
  if (second == nullptr) return false;
  return std::any_of(values.begin(), values.end(), [&](const Hit& first) {
    return first.term->col == second->term->col && first.b <= second->a &&
           !EqualFold(first.term->value, second->term->value) &&
           RE2::FullMatch(std::string_view(road.lowered).substr(first.b, second->a - first.b), kOr);
  });
}

}  // namespace

bool NamesKindOfRows(const Road& road, const Hit& hit, const std::vector<Hit>& values) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!OneFigureAsked(road, hit)) return false;
  // "how many orders from home office customers": the count is read after the columns.
  const bool figure = choices.measures.size() == 1 &&
                      OneOf(kOneFigureAggs, choices.measures.front().agg) &&
                      choices.measures.front().column != hit.term->col->name;
  const std::string said = Lower(TextOf(road, hit));
  if (choices.measures.empty() && Singular(said) != said &&
      OptionsOfferedRightBefore(road, values, *hit.term->col, hit.a)) {
    return true;
  }
  if (!figure && !(choices.measures.empty() && CountAskedBefore(road, hit.a))) return false;
  if (Singular(said) == said) return false;
  switch (SaidBefore(road, values, *hit.term->col, hit.a)) {
    case Before::kValue:
      return true;
    case Before::kRowsWord:
      return RowsKept(road, values, *hit.term->col);
    case Before::kNothing:
    case Before::kGroups:
      return false;
  }
  return false;
}

bool NamesPartOfLongerValue(const Road& road, const Hit& hit, const std::vector<Hit>& values) {
  if (!OneFigureAsked(road, hit)) return false;
  // Both typed as the words of one name are ("New York City", not "German SWIFT code"), over a
  // column whose values were not all sampled.
  const VColumn& column = *hit.term->col;
  const std::string said = Lower(TextOf(road, hit));
  if (!TypedAsName(TextOf(road, hit)) || Singular(said) != said || WhollySampled(column)) {
    return false;
  }
  const Hit* value = ValueEndingAt(road, values, column, hit.a);
  return value != nullptr && TypedAsName(TextOf(road, *value)) &&
         EqualFold(TextOf(road, *value), value->term->value) &&
         SaidBefore(road, values, column, hit.a) == Before::kValue;
}

}  // namespace ks::answer::internal
