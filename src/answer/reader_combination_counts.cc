// Tables of counts by combination: each row of (class, sex, age, survived, freq) holds how many
// people share those four values, so a row is a group of people, never one. Counting people,
// applicants or anything unnamed over it ("how many were rejected in department c") adds up the
// count; counting its rows would answer the number of combinations.
#include "answer/reader_combination_counts.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/column_pairs.h"
#include "answer/count_tables.h"
#include "answer/counted_noun.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Letters two words share at their start to be taken as forms of one word, and the fewest a
// word must have for a start of it to count.
constexpr size_t kMinSharedStem = 4;
constexpr size_t kMinWholeStem = 3;

// A name that says only "how many" of whatever the row stands for.
bool NamedOnlyAsCount(const VColumn& column) { return CountNameOf(column) == CountName::kOnly; }

// True when the noun said names the rows themselves, or spans of time or occasions: these are
// counted as rows ("how many groups had no cases", "in how many years").
bool RowsByName(std::string_view head) {
  static const absl::flat_hash_set<std::string_view> kRowNouns = {
      "row",    "record", "entry", "line", "combination", "group",   "category", "cell",  "time",
      "minute", "hour",   "day",   "week", "month",       "quarter", "year",     "period"};
  return RowWord(head) || kRowNouns.contains(Singular(NormalPhrase(head)));
}

// True when the noun names the journeys of a table whose rows are kept by the place each leaves
// from and the place it goes to ("how many routes leave SAN" over origin, destination and a
// count of flights): each row is one route, whatever its count.
bool NamesRoutesOfJourneys(const VTable& table, std::string_view head) {
  if (Singular(NormalPhrase(head)) != "route") return false;
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    const std::optional<ColumnPair> pair = column.hidden ? std::nullopt : PairOf(table, column);
    return pair && pair->journey;
  });
}

// True when the first word after the count words names the rows ("how many rows have"), which
// the noun counted may leave out.
bool CountsRowsByName(const Road& road, std::string_view head) {
  static const RE2 kCounted(R"(\b(?:how\s+many|number\s+of|count\s+of)\s+(?:the\s+)?([a-z]+))");
  std::string first;
  return (!head.empty() && RowsByName(head)) ||
         (RE2::PartialMatch(road.lowered, kCounted, &first) && RowsByName(first));
}

// The count column the noun counted names ("claims", "policy holders" for holders, "cases" for
// ncases); null when it names none or several.
const VColumn* CountColumnNamed(const std::vector<const VColumn*>& counts, std::string_view head) {
  const std::string said = Joined(head);
  if (said.empty()) return nullptr;
  const VColumn* found = nullptr;
  for (const VColumn* column : counts) {
    const std::string named = Joined(ColumnNameWords(*column));
    // A count's prefix may be run into the noun ("ncases", "numclaims").
    const bool names = named == said || named == StrCat("n", said) || named == StrCat("num", said);
    if (!names) continue;
    if (found != nullptr) return nullptr;
    found = column;
  }
  return found;
}

// True when the noun counted names one of the categories ("how many departments"): those are
// counted as different values, which no sum gives.
bool NamesCategory(const VTable& table, const std::vector<const VColumn*>& counts,
                   std::string_view head) {
  const std::string said = Joined(head);
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return !column.hidden && std::find(counts.begin(), counts.end(), &column) == counts.end() &&
           Joined(ColumnNameWords(column)) == said;
  });
}

// True when the two words may be forms of one ("survivors" and "survived", "children" and
// "child"): one begins the other, or they share their first kMinSharedStem letters.
bool SharesStem(std::string_view said, std::string_view other) {
  if (said.size() < kMinWholeStem || other.size() < kMinWholeStem) return false;
  if (said.starts_with(other) || other.starts_with(said)) return true;
  return said.size() >= kMinSharedStem && other.size() >= kMinSharedStem &&
         said.substr(0, kMinSharedStem) == other.substr(0, kMinSharedStem);
}

bool SharesStemWithAWord(std::string_view said, std::string_view text) {
  const std::string lowered = AsciiLower(text);
  for (absl::string_view word : absl::StrSplit(lowered, absl::ByAnyChar(" _-/"))) {
    if (SharesStem(said, std::string_view(word.data(), word.size()))) return true;
  }
  return false;
}

bool YesOrNo(std::string_view cell) {
  static const absl::flat_hash_set<std::string_view> kYesNo = {"yes",  "no",    "y", "n",
                                                               "true", "false", "0", "1"};
  return kYesNo.contains(AsciiLower(cell));
}

// True when a category's values may be yes and no ("survived": Yes/No): a noun may then name
// one side ("survivors", "deaths") in words no value shares.
bool HoldsYesOrNo(const VColumn& column) {
  if (column.kind == "bool") return true;
  return !column.samples.empty() &&
         std::all_of(column.samples.begin(), column.samples.end(), YesOrNo);
}

// True when a free word of the noun counted may say one of the table's values rather than what
// its counts count: it shares a stem with a category's name or value ("survivors" of survived,
// "children" of Child, "rejections" of Rejected), a category is not known in full, or the word
// may be one side of a yes-or-no category. Words for people as such are no side of one.
bool MaySayAValue(const VTable& table, const std::vector<const VColumn*>& counts,
                  std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kPeople = {"people", "persons", "individuals"};
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || std::find(counts.begin(), counts.end(), &column) != counts.end()) {
      continue;
    }
    // A word may be a text value no sample shows; no word is a number's value.
    if (column.kind != "number" && column.samples.size() < static_cast<size_t>(column.distinct)) {
      return true;
    }
    if (SharesStemWithAWord(word, column.name)) return true;
    for (const std::string& cell : column.samples) {
      if (SharesStemWithAWord(word, cell)) return true;
    }
    if (HoldsYesOrNo(column) && !kPeople.contains(word)) return true;
  }
  return false;
}

// Takes the free words of the noun counted ("applicants", "policy" of "policy holders") when
// none may say a value, and its head, where it is not the count column's own noun, names
// people; else leaves them all unread, for the reading to stay unsure. False when left unread.
bool TakeNounCounted(Road& road, const VTable& table, const std::vector<const VColumn*>& counts,
                     std::string_view noun, bool head_names_count) {
  const size_t at = road.lowered.find(noun);
  if (at == std::string::npos) return false;
  const size_t head_at = noun.rfind(' ') == std::string_view::npos ? 0 : noun.rfind(' ') + 1;
  std::vector<ByteSpan> free_words;
  for (absl::string_view word : absl::StrSplit(absl::string_view(noun.data(), noun.size()), ' ')) {
    const size_t start = at + static_cast<size_t>(word.data() - noun.data());
    if (!road.Free(start, start + word.size())) continue;
    const bool head = static_cast<size_t>(word.data() - noun.data()) == head_at;
    if (head && !head_names_count && !PeopleNoun(std::string_view(word.data(), word.size()))) {
      return false;
    }
    if (MaySayAValue(table, counts, std::string_view(word.data(), word.size()))) return false;
    free_words.push_back({start, start + word.size()});
  }
  for (const ByteSpan& span : free_words) road.Take(span.start, span.end);
  return true;
}

// True when every grouping was said after "by", "each", "per" or "every".
bool GroupingsSaid(const Road& road) {
  static const RE2 kBefore(R"((?:\bby|\beach|\bper|\bevery)\s+(?:[a-z]+\s+)?$)");
  for (const Grouping& grouping : road.out.choices.groupings) {
    const auto said = road.out.group_at.find(grouping.column);
    if (said == road.out.group_at.end() || said->second > road.lowered.size()) return false;
    if (!RE2::PartialMatch(std::string_view(road.lowered).substr(0, said->second), kBefore)) {
      return false;
    }
  }
  return true;
}

// True when the noun counted is, in the singular, a value kept of a category ("apples" kept as
// product = Apples): the goods themselves, which a line holds an amount of.
bool NounKeptAsValue(const Choices& choices, std::string_view noun) {
  const std::string said = Joined(noun);
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.op == "=" && filter.values.size() == 1 && filter.values.front().is_string() &&
           Joined(filter.values.front().get<std::string>()) == said;
  });
}

// Over lines of goods ("how many in the north" beside units), a count that names nothing it
// counts, or names the goods ("how many apples"), may ask for the lines or for the units on
// them: the reading is left unsure. Another noun ("how many sales") or the rows said as rows
// count the lines.
void ReadCountOfLines(Road& road, const VTable& table, const CountTable& found,
                      const std::optional<std::string>& noun) {
  if (CountsRowsByName(road, "")) return;
  if (noun && !NounKeptAsValue(road.out.choices, *noun)) return;
  road.counted_beside_counts = true;
  road.out.hints.push_back(StrCat("each row of ", table.ref, " holds an amount in ",
                                  found.amounts.front()->name, "; ",
                                  noun ? StrCat("“", *noun, "” may be what it counts")
                                       : std::string("what is counted is not said")));
}

}  // namespace

std::vector<const VColumn*> CombinationCountColumns(const VTable& table) {
  return CountTableOf(table).counts;
}

void ReadCountsOfCombinations(Road& road, const VTable* table) {
  if (table == nullptr) return;
  Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || choices.having) return;
  const Measure& measure = choices.measures.front();
  const bool counts_rows = measure.column == "*" && measure.agg == "count";
  if (!counts_rows && measure.agg != "sum") return;
  const CountTable found = CountTableOf(*table);
  const std::vector<const VColumn*>& counts = found.counts;
  const std::optional<std::string> noun = CountedNoun(road.lowered);
  if (counts.empty()) {
    if (counts_rows && !found.amounts.empty()) ReadCountOfLines(road, *table, found, noun);
    return;
  }
  // The head of the noun counted: its last word ("holders" of "policy holders").
  std::string head;
  if (noun) {
    const size_t space = noun->rfind(' ');
    head = space == std::string::npos ? *noun : noun->substr(space + 1);
  }
  if (CountsRowsByName(road, head) || NamesRoutesOfJourneys(*table, head) ||
      (!head.empty() && NamesCategory(*table, counts, head)))
    return;
  const VColumn* count = CountColumnNamed(counts, head);
  const bool head_names_count = count != nullptr;
  // One column named only as a count counts whatever the rows stand for; so does the one count
  // of a table with a row for every combination, where no noun says something else ("which
  // variety is the most common").
  const bool only_count_of_grid = !noun && TallyCount(*table) == counts.front();
  if (count == nullptr && counts.size() == 1 &&
      (NamedOnlyAsCount(*counts.front()) || only_count_of_grid)) {
    count = counts.front();
  }
  if (!counts_rows) {
    // Already added up by another step ("which department had the most applicants"): only the
    // noun is left to read.
    if (count != nullptr && EqualFold(measure.column, count->name) && noun) {
      TakeNounCounted(road, *table, counts, *noun, head_names_count);
    }
    return;
  }
  if (count == nullptr) {
    // Several things counted, or one thing of its own, and the question names none of them:
    // no row count answers it.
    road.counted_beside_counts = true;
    if (counts.size() == 1) {
      road.out.hints.push_back(StrCat("each row of ", table->ref, " counts ", counts.front()->name,
                                      "; ",
                                      noun ? StrCat("“", *noun, "” may not be what it counts")
                                           : std::string("what is counted is not said")));
    } else {
      road.out.hints.push_back(StrCat("each row of ", table->ref,
                                      " counts several things; which one is asked is not said"));
    }
    return;
  }
  const bool noun_read = noun && TakeNounCounted(road, *table, counts, *noun, head_names_count);
  // The card names the sum for the things counted ("Number of applicants"), as a row count is.
  choices.measures = {Measure{.name = noun_read ? StrCat("Number of ", *noun) : std::string(),
                              .column = count->name,
                              .agg = "sum",
                              .from = "user"}};
  // A grouping read from a bare column word ("how many people survived") may be a condition
  // misread; one said with "each" or "by" is sure.
  if (choices.groupings.empty() || choices.top || GroupingsSaid(road)) {
    road.counted_beside_counts = false;
  }
  road.out.hints.push_back(StrCat("each row of ", table->ref, " counts ",
                                  noun ? *noun : std::string("what it stands for"), " in ",
                                  count->name, ", added up"));
}

void ReadNoneCounted(Road& road, const VTable* table) {
  static const RE2 kNone(
      R"(\b(?:had|have|has|with|recorded|reported)\s+(no)\s+([a-z]+)(\s+at\s+all)?\b)");
  if (table == nullptr) return;
  re2::StringPiece no, noun, at_all;
  if (!RE2::PartialMatch(road.lowered, kNone, &no, &noun, &at_all)) return;
  const ByteSpan no_span = road.SpanOf(no);
  const ByteSpan noun_span = road.SpanOf(noun);
  // The noun may have been read as the rows' when the table is named for it ("site cases"):
  // after "no" it names the count.
  const auto row_noun = std::find(road.row_nouns.begin(), road.row_nouns.end(),
                                  std::pair{noun_span.start, noun_span.end});
  if (!road.Free(no_span.start, no_span.end) ||
      (!road.Free(noun_span.start, noun_span.end) && row_noun == road.row_nouns.end())) {
    return;
  }
  const VColumn* count =
      CountColumnNamed(CombinationCountColumns(*table), std::string_view(noun.data(), noun.size()));
  if (count == nullptr) return;
  std::vector<Filter>& filters = road.out.choices.filters;
  const auto on_count = [&](const Filter& filter) { return EqualFold(filter.column, count->name); };
  if (std::any_of(filters.begin(), filters.end(), on_count)) return;
  if (row_noun != road.row_nouns.end()) road.row_nouns.erase(row_noun);
  road.Take(no_span.start, no_span.end);
  road.Take(noun_span.start, noun_span.end);
  if (!at_all.empty()) road.TakeIfFree(at_all);
  filters.push_back(Filter{.column = count->name, .op = "=", .values = {0}, .from = "user"});
  road.out.hints.push_back(StrCat("“no ", std::string_view(noun.data(), noun.size()),
                                  "” keeps the rows whose ", count->name, " is 0"));
}

void ReadPeopleOfShareOfCombinations(Road& road, const VTable* table) {
  // The share word and its "of", then the words of the whole: a condition read already may
  // stand before the noun ("of 1st class passengers").
  static const RE2 kShareOf(
      R"(\b(?:percentage|percent|proportion|share|fraction)\s+of\s+(?:the\s+|all\s+)?)");
  static const RE2 kWord(R"(^([a-z0-9]+)\s*)");
  constexpr int kMaxWordsBefore = 2;
  if (table == nullptr) return;
  const std::vector<const VColumn*> counts = CombinationCountColumns(*table);
  if (counts.size() != 1 || !NamedOnlyAsCount(*counts.front())) return;
  re2::StringPiece rest(road.lowered);
  if (!RE2::FindAndConsume(&rest, kShareOf)) return;
  re2::StringPiece word;
  for (int before = 0; before <= kMaxWordsBefore && RE2::Consume(&rest, kWord, &word); ++before) {
    const ByteSpan span = road.SpanOf(word);
    if (!road.Free(span.start, span.end)) continue;
    const std::string_view noun(word.data(), word.size());
    if (!PeopleNoun(noun) || MaySayAValue(*table, counts, noun)) return;
    road.Take(span.start, span.end);
    road.row_nouns.emplace_back(span.start, span.end);
    road.out.hints.push_back(StrCat("“", noun, "” are what each row of ", table->ref, " counts in ",
                                    counts.front()->name));
    return;
  }
}

}  // namespace ks::answer::internal
