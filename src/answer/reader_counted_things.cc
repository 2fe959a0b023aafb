// Things counted by a noun the only table's name never says: "how many offers cost more than
// 20" over iaps.csv, "how many post offices are there in Kerala" over a column office, "how
// many county entries (rows)". Each reading keeps to a source of one table and to nouns that
// cannot be a figure's (PlainRowNounAt).
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/figure_names.h"
#include "answer/quantity_names.h"
#include "answer/question_words.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a measure of a column was read, none of them the rows' count.
bool FigureOfRows(const Choices& choices) {
  return !choices.measures.empty() &&
         std::all_of(choices.measures.begin(), choices.measures.end(),
                     [](const Measure& measure) { return measure.column != "*"; });
}

// True when a word of a visible column's name is the word, in the singular.
bool ColumnNameSays(const VTable& table, std::string_view word) {
  const std::string singular = Singular(word);
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden) return false;
    for (const std::string& part : LowerWordsOf(Words(column.name))) {
      if (Singular(part) == singular) return true;
    }
    return false;
  });
}

// True when a word of a sampled text cell begins with the word ("post" of "Post Office"): the
// word may then keep the rows of that cell.
bool CellWordBegins(const VTable& table, std::string_view word) {
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "text" || column.personal) continue;
    for (const std::string& sample : column.samples) {
      for (const std::string& part : LowerWordsOf(sample)) {
        if (part.starts_with(word)) return true;
      }
    }
  }
  return false;
}

// Nouns of places, which a column of place names may hold under another name ("location"):
// counting them counts those names, not the rows.
bool PlaceNoun(std::string_view plural) {
  static const absl::flat_hash_set<std::string_view> kPlaces = {
      "states", "countries", "nations", "cities", "towns", "regions", "provinces", "counties"};
  return kPlaces.contains(plural);
}

// "how many offers cost more than 20", "count the offers" over iaps.csv, where a name repeats over
// the rows but a key holds a value of its own on each: the free plural counted is the rows, each
// one thing.
void ReadCountedPlainNoun(Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (!RowsCountedOnly(choices) || !road.row_nouns.empty()) return;
  // Counting the rows one value names gives one: the question counts something else.
  for (const Filter& filter : choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (filter.op == "=" && column != nullptr && OneRowPerValue(table, *column)) return;
  }
  static const RE2 kCounted(
      R"((?:\b(?:how\s+many|number\s+of|count\s+of)|^\s*count)\s+(?:the\s+|all\s+(?:the\s+)?)?([a-z]+)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kCounted, &word)) return;
  const size_t start = road.OffsetOf(word);
  const size_t end = start + word.size();
  const std::string_view plural(word.data(), word.size());
  if (PlaceNoun(plural) || NamesAPartOfTheRows(table, plural) ||
      NameSaysWhatRowsHave(table, plural) || SoldThingsNotHeld(road, table, plural) ||
      !PlainRowNounAt(road, table, start, end)) {
    return;
  }
  TakeRowsNoun(road, table, start, end);
}

// True when the text column names nearly each row's own thing ("office" with 18,813 names on
// 19,017 rows): a few things share a name, so counting the names would miss them.
bool NamesNearlyEachRow(const VTable& table, const VColumn& column) {
  constexpr int64_t kTenths = 9;
  return !column.hidden && column.kind == "text" && table.rows > 0 && column.distinct > 0 &&
         column.filled * 10 >= table.rows * kTenths &&
         column.distinct * 10 >= column.filled * kTenths;
}

// Words that set a part of an organisation's things apart ("branch offices", "head offices",
// "sub offices"): said before a column's plural, they keep some of its rows.
bool RankOfThing(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kRanks = {
      "branch", "head",   "sub",       "regional", "local",  "central", "district",
      "field",  "mobile", "satellite", "sister",   "parent", "child",   "chief"};
  return kRanks.contains(word);
}

// How the rows are asked for where a kind word stands before a column's plural.
enum class KindAsked { kCounted, kRanked, kShared };

// The free lower-case word right before `at` that says what kind of thing the rows are ("post"
// of "post offices"), with the words before it opening the phrase as `asked` says; empty when
// none.
std::optional<std::pair<size_t, size_t>> KindWordBefore(const Road& road, const VTable& table,
                                                        size_t at, KindAsked asked) {
  static const RE2 kCounted(
      R"((?:^|\W)(?:how\s+many|number\s+of|count\s+of)\s+(?:the\s+)?([a-z]{3,})\s+$)");
  // "at least two ..." and "at most ..." bound a count; they rank nothing.
  static const RE2 kRanked(R"((?:^|\W)(?:most|fewest|least)\s+([a-z]{3,})\s+$)");
  static const RE2 kBound(R"((?:^|\W)at\s+(?:most|least)\s+[a-z]{3,}\s+$)");
  static const RE2 kShared(
      R"((?:^|\W)(?:percentage|percent|proportion|share|fraction|%)\s+of\s+(?:the\s+|all\s+(?:the\s+)?)?([a-z]{3,})\s+$)");
  const RE2& opening = asked == KindAsked::kCounted  ? kCounted
                       : asked == KindAsked::kRanked ? kRanked
                                                     : kShared;
  re2::StringPiece word;
  const re2::StringPiece before(road.lowered.data(), at);
  if (!RE2::PartialMatch(before, opening, &word) ||
      (asked == KindAsked::kRanked && RE2::PartialMatch(before, kBound))) {
    return std::nullopt;
  }
  const size_t start = road.OffsetOf(word);
  const size_t end = start + word.size();
  const std::string said(word.data(), word.size());
  if (!road.Free(start, end) || IsStopWord(said) || !NumberWord(said).empty() ||
      KeepsSomeRows(said) || RankOfThing(said) ||
      absl::ascii_isupper(static_cast<unsigned char>(road.question[start])) ||
      ColumnNameSays(table, said) || CellWordBegins(table, said)) {
    return std::nullopt;
  }
  return std::pair{start, end};
}

// How the reading asks for the rows a kind word may name: counted ("how many post offices",
// "the largest number of post offices"), ranked by their count with the column as a second
// grouping ("which state has the most post offices"), or shared ("what share of the post
// offices"); nullopt when it asks for something else.
std::optional<KindAsked> HowKindAsked(const Road& road) {
  const Choices& choices = road.out.choices;
  if (choices.groupings.empty() || choices.groupings.size() > 2) return std::nullopt;
  if (RowsCountedOnly(choices)) return KindAsked::kCounted;
  if (!choices.measures.empty()) return std::nullopt;
  if (choices.groupings.size() == 2) return KindAsked::kRanked;
  if (road.out.wants_share) return KindAsked::kShared;
  return std::nullopt;
}

// "how many post offices are there in Kerala", "which state has the most post offices" over a
// column office that names nearly each row's office: a free word before the column's plural
// says what kind of thing each row is, so the rows are counted, not the different names.
void ReadKindBeforeNamingColumn(Road& road, const VTable& table) {
  Choices& choices = road.out.choices;
  const std::optional<KindAsked> asked = HowKindAsked(road);
  if (road.vocab.Tables().size() != 1 || !asked ||
      (RowsRepeatPerThing(table) && !OwnValueOnEveryRow(table))) {
    return;
  }
  const std::string name = choices.groupings.back().column;
  const VColumn* column = table.Column(name);
  const auto grouped = road.out.group_at.find(name);
  if (column == nullptr || grouped == road.out.group_at.end() || column->personal ||
      !NamesNearlyEachRow(table, *column)) {
    return;
  }
  const size_t at = grouped->second;
  const std::string plural = Plural(column->words);
  if (road.lowered.compare(at, plural.size(), plural) != 0 || road.Free(at, at + plural.size())) {
    return;
  }
  const auto kind = KindWordBefore(road, table, at, *asked);
  if (!kind) return;
  road.out.group_at.erase(grouped);
  choices.groupings.pop_back();
  if (*asked == KindAsked::kRanked) {
    choices.measures.push_back(Measure{.column = "*", .agg = "count", .from = "user"});
  } else if (choices.groupings.empty()) {
    choices.output = *asked == KindAsked::kShared ? "share" : "number";
    road.out.wants_rank = false;
  }
  road.Take(kind->first, kind->second);
  // The engine still looks the word up in the columns that are not sampled: a cell it names
  // whole would make it a condition.
  road.out.passed_names.emplace_back(road.question.substr(kind->first, kind->second - kind->first));
  road.row_nouns.emplace_back(kind->first, at + plural.size());
  road.out.hints.push_back(
      StrCat("“", road.question.substr(kind->first, at + plural.size() - kind->first),
             "” are the rows of ", table.ref));
}

// "How many county entries (rows) does the table have": a plain word for the rows in brackets,
// over a reading of the rows' count or of one figure of them, only says again what is counted.
void ReadRowWordInBrackets(Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (!choices.groupings.empty() || (!RowsCountedOnly(choices) && !FigureOfRows(choices))) return;
  static const RE2 kBracketed(R"(\(\s*(rows|entries|records|lines)\s*\))");
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kBracketed, &word)) return;
  const size_t start = road.OffsetOf(word);
  if (!road.Free(start, start + word.size())) return;
  road.Take(start, start + word.size());
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, word.size()), "” are the rows of ", table.ref));
}

}  // namespace

bool SoldThingsNotHeld(const Road& road, const VTable& table, std::string_view plural) {
  static const RE2 kSold(R"(\b(?:was|were)\s+(?:sold|ordered|bought|purchased)\b)");
  if (!RE2::PartialMatch(road.lowered, kSold) || UnitCountColumn(table) == nullptr ||
      SaysTheRowsNoun(road, table, plural) || ColumnNameSays(table, plural)) {
    return false;
  }
  const std::string singular = Singular(plural);
  const std::vector<std::string>& name = TableNameWords(table);
  if (std::any_of(name.begin(), name.end(),
                  [&](const std::string& word) { return Singular(word) == singular; })) {
    return false;
  }
  return !CellWordBegins(table, singular);
}

void ReadCountedThings(Road& road, const VTable& table) {
  ReadCountedPlainNoun(road, table);
  ReadKindBeforeNamingColumn(road, table);
  ReadRowWordInBrackets(road, table);
}

void TakeRowsNoun(Road& road, const VTable& table, size_t start, size_t end) {
  road.Take(start, end);
  road.row_nouns.emplace_back(start, end);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” are the rows of ", table.ref));
}

}  // namespace ks::answer::internal
