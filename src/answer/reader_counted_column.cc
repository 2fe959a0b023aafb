// Tables that hold counts: a row of flights-airport.csv (origin, destination, count) stands for
// `count` flights, so "how many flights from ABE" adds the counts up; counting its rows would
// count routes.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/str_replace.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_combination_counts.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The shortest noun taken to end a name run together ("strike" of birdstrike).
constexpr size_t kMinTailBytes = 4;

// True when the noun said is a word of the table's name written in the plural, or its last
// part ("strikes" of birdstrikes): the things a table of counts counts.
bool PluralOfTableName(const VTable& table, std::string_view noun) {
  const std::string said = Joined(noun);
  if (said.size() < kMinTailBytes) return false;
  for (const std::string& word : TableNameWords(table)) {
    if (Singular(word) == word) continue;
    const std::string named = Joined(word);
    if (named == said || named.ends_with(said)) return true;
  }
  return false;
}

// True when the column's name says it counts `noun`: "flights", "number of flights", "flight
// count", "employee cnt", "total flights", "n flights".
bool CountsOf(const VColumn& column, std::string_view noun) {
  static const RE2 kCounting(
      R"(^(?:number of|num of|no of|num|no|n|total|count of) (.+)$|^(.+) (?:count|cnt|n)$)");
  const std::string words = Words(column.name);
  const std::string said = Joined(noun);
  // A bare noun counts only in the plural: "flights" does, "Season" or "price" does not.
  if (Joined(words) == said) return Singular(words) != words && !YearNumber(column);
  std::string before, after;
  if (!RE2::FullMatch(words, kCounting, &before, &after)) return false;
  return Joined(before.empty() ? after : before) == said;
}

// A span of time ("in how many hours was the count above 5"): periods are no things counted,
// the rows at them are.
bool PeriodWord(std::string_view noun) {
  static const absl::flat_hash_set<std::string_view> kPeriods = {
      "minute", "hour", "day", "week", "month", "quarter", "year", "period"};
  return kPeriods.contains(Singular(NormalPhrase(noun)));
}

// A plural of people with no "s" to lose ("people", "women"), which Singular leaves as it is.
bool PluralOfPeopleWithoutS(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kWords = {"people", "men", "women",
                                                               "children"};
  return kWords.contains(word);
}

// The noun counted: the first row noun read, else the plural word right after the count words
// ("how many flights", "how many people"); empty when none is said ("how many are from ABE").
std::string CountedNoun(const Road& road, const std::vector<Hit>& nouns) {
  if (!nouns.empty()) return std::string(TextOf(road, nouns.front()));
  static const RE2 kCounted(
      R"(\b(?:how\s+many|number\s+of|count\s+of)\s+(?:(?:the|total)\s+)?([a-z]+)\b)");
  std::string word;
  if (!RE2::PartialMatch(road.lowered, kCounted, &word) || IsStopWord(word) ||
      (Singular(word) == word && !PluralOfPeopleWithoutS(word))) {
    return "";
  }
  return word;
}

// True when the word right after the count words names the rows ("how many rows have outcome
// failed"): a row noun read elsewhere in the question is then no thing counted.
bool RowsSaidAfterCountWords(const Road& road) {
  static const RE2 kCounted(R"(\b(?:how\s+many|number\s+of|count\s+of)\s+(?:the\s+)?([a-z]+))");
  std::string word;
  return RE2::PartialMatch(road.lowered, kCounted, &word) && RowWord(word);
}

// True when the noun counted is, in the singular, the one value a condition keeps of a text
// column ("blacksmiths" kept as job = 'Blacksmith'): the rows counted are of that kind, so the
// count column counts those very things.
bool KindKept(const Choices& choices, std::string_view noun) {
  const std::string said = Joined(noun);
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.op == "=" && filter.values.size() == 1 && filter.values.front().is_string() &&
           Joined(filter.values.front().get<std::string>()) == said;
  });
}

// "how many times was the count over 10": occasions said of a condition on the count column
// itself are the rows that meet it, not the things the count counts.
bool OccasionsOfCountCondition(const Road& road, const VTable& table, std::string_view noun) {
  const VColumn* counts = CountColumn(table);
  if (counts == nullptr || Singular(NormalPhrase(noun)) != "time") return false;
  const std::vector<Filter>& filters = road.out.choices.filters;
  return std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
    return filter.column == counts->name && filter.op != "=" && filter.op != "in";
  });
}

// True when the noun said is, in the singular, a word of the table's name ("moths" of
// moth_grid).
bool NamesTable(const VTable& table, std::string_view noun) {
  const std::string said = Joined(noun);
  const std::vector<std::string>& words = TableNameWords(table);
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& word) { return Joined(word) == said; });
}

std::string_view LastWordOf(std::string_view phrase) {
  const size_t space = phrase.rfind(' ');
  return space == std::string_view::npos ? phrase : phrase.substr(space + 1);
}

}  // namespace

bool PluralBesideCounts(const VTable& table, std::string_view plural) {
  return CountColumn(table) != nullptr && !RowWord(plural) && !PeriodWord(plural) &&
         plural != "times" && !PluralOfTableName(table, plural);
}

bool RowWord(std::string_view noun) {
  static const absl::flat_hash_set<std::string_view> kRows = {"row", "record", "entry", "line"};
  return kRows.contains(Singular(NormalPhrase(noun)));
}

const VColumn* CountColumn(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || !WholeNumberColumn(column) || !NamedAsCount(column)) return false;
    return true;
  });
}

void ReadCountedColumn(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  std::vector<Measure>& measures = road.out.choices.measures;
  if (table == nullptr || measures.size() != 1 || measures.front().column != "*" ||
      measures.front().agg != "count") {
    return;
  }
  const std::string noun = CountedNoun(road, nouns);
  if (noun.empty() || RowWord(noun) || PeriodWord(noun) || RowsSaidAfterCountWords(road) ||
      OccasionsOfCountCondition(road, *table, noun)) {
    return;
  }
  const VColumn* counts = nullptr;
  for (const VColumn& column : table->Columns()) {
    if (column.hidden || !WholeNumberColumn(column) || column.role == "id" ||
        !CountsOf(column, noun)) {
      continue;
    }
    if (counts != nullptr) return;
    counts = &column;
  }
  if (counts == nullptr && CountColumn(*table) != nullptr) {
    // In a cross table of counts a count named only as one counts people said as such, or the
    // things the table is named for ("moths" of moth_grid).
    const bool tallied = TallyCount(*table) != nullptr &&
                         (PeopleNoun(AsciiLower(LastWordOf(noun))) || NamesTable(*table, noun));
    if (!PluralOfTableName(*table, noun) && !KindKept(road.out.choices, noun) && !tallied) {
      road.counted_beside_counts = true;
      road.out.hints.push_back(StrCat("each row of ", table->ref, " counts things in ",
                                      CountColumn(*table)->name, "; “", noun,
                                      "” may not be what it counts"));
      return;
    }
    counts = CountColumn(*table);
  }
  if (counts == nullptr) return;
  measures = {Measure{.column = counts->name, .agg = "sum", .from = "user"}};
  road.out.hints.push_back(StrCat("each row of ", table->ref, " holds a number of “", noun, "” in ",
                                  counts->name, ", added up"));
}

std::string Joined(std::string_view phrase) {
  return absl::StrReplaceAll(Singular(NormalPhrase(phrase)), {{" ", ""}});
}

bool WholeNumberColumn(const VColumn& column) {
  return column.kind == "number" &&
         (column.db_type.empty() || Contains(AsciiLower(column.db_type), "int"));
}

bool NamedAsCount(const VColumn& column) {
  static const absl::flat_hash_set<std::string_view> kCountNames = {
      "count", "counts", "n", "cnt", "freq", "frequency", "tally"};
  return kCountNames.contains(Words(column.name));
}

}  // namespace ks::answer::internal
