// A column that flags rows, read by the adjective its name gives: "how many metro areas are
// highlighted" over a highlight column holding 1 or nothing, "the approved claims" over a yes or
// no column approved, "how many accounts are active" over is_active. The rows kept are those
// whose flag is set. A yes or no column is also read by the noun it names: "customers with a
// loan", "have a housing loan", "in default", "without a loan"; and by that noun in the plural
// said as what the rows are: "how many of them are cities", "how many territories are there".
#include "answer/reader_flags.h"

#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {

std::string FlagWords(const VColumn& column) {
  std::string words = Words(column.name);
  for (const std::string_view lead : {"is ", "has ", "was "}) {
    if (words.starts_with(lead)) words = words.substr(lead.size());
  }
  return words;
}

namespace {

// For a number column: true when it surely holds only 0 and 1, both of them ("married" kept as a
// dummy of 1 for yes, as statistics files keep their flags), false when it holds other figures;
// nullopt for other kinds.
std::optional<bool> ZeroOrOne(const VColumn& column) {
  if (column.kind != "number") return std::nullopt;
  if (column.personal || column.distinct != 2 || column.samples.size() != 2) return false;
  bool zero = false;
  bool one = false;
  for (const std::string& sample : column.samples) {
    const std::string_view cell = TrimSpace(sample);
    zero = zero || cell == "0" || cell == "0.0";
    one = one || cell == "1" || cell == "1.0";
  }
  return zero && one;
}

}  // namespace

std::optional<Filter> YesNoCondition(const VColumn& column, bool yes) {
  Filter filter{.column = column.name, .op = "=", .from = "user"};
  if (column.kind == "bool") {
    filter.values = {yes};
    return filter;
  }
  if (const std::optional<bool> ones = ZeroOrOne(column)) {
    if (!*ones) return std::nullopt;
    filter.values = {yes ? 1 : 0};
    return filter;
  }
  if (column.kind != "text" || column.personal || column.samples.empty()) return std::nullopt;
  static constexpr std::string_view kYes[] = {"yes", "y", "true", "t", "1"};
  static constexpr std::string_view kNo[] = {"no", "n", "false", "f", "0"};
  const auto among = [](std::string_view word, const auto& words) {
    return std::any_of(std::begin(words), std::end(words),
                       [&](std::string_view one) { return word == one; });
  };
  bool said_yes = false;
  bool said_no = false;
  for (const std::string& sample : column.samples) {
    const std::string lower = Lower(TrimSpace(sample));
    const bool is_yes = among(lower, kYes);
    if (!is_yes && !among(lower, kNo)) return std::nullopt;
    said_yes = said_yes || is_yes;
    said_no = said_no || !is_yes;
    if (is_yes == yes) filter.values.push_back(sample);
  }
  if (!said_yes || !said_no) return std::nullopt;
  if (filter.values.size() > 1) filter.op = "in";
  return filter;
}

namespace {

bool SetWord(std::string_view cell) {
  const std::string lower = Lower(TrimSpace(cell));
  return lower == "1" || lower == "true" || lower == "yes" || lower == "y" || lower == "x" ||
         lower == "t";
}

bool UnsetWord(std::string_view cell) {
  const std::string lower = Lower(TrimSpace(cell));
  return lower == "0" || lower == "false" || lower == "no" || lower == "n" || lower == "f" ||
         lower.empty();
}

// The flag's name as one word, without "is", "has" or "was" before it; empty for a longer name.
std::string FlagName(const VColumn& column) {
  const std::string words = FlagWords(column);
  return words.find(' ') == std::string::npos ? words : "";
}

// The flag's one-word name without "has", "is" or "in" run together before it ("garage" of
// hasgarage, "metro" of inmetro); empty when it begins with none. The negating "in" of
// "inactive" becomes "im", "il" or "ir" before b, m, p, l and r, so "in" is taken off only
// before those letters: "inmetro" is in a metro area, "inactive" not active.
std::string RunTogetherFlagName(const VColumn& column) {
  constexpr size_t kShortestRest = 3;
  const std::string name = FlagName(column);
  for (const std::string_view lead : {"has", "is", "in"}) {
    if (!name.starts_with(lead) || name.size() < lead.size() + kShortestRest) continue;
    const std::string rest = name.substr(lead.size());
    if (lead == "in" && std::string_view("bmplr").find(rest.front()) == std::string_view::npos) {
      return "";
    }
    return rest;
  }
  return "";
}

// True when `word` is the flag's one-word name, or that name without the lead run together
// before it.
bool FlagNameIs(const VColumn& column, std::string_view word) {
  const std::string name = FlagName(column);
  if (name.empty()) return false;
  return name == word || RunTogetherFlagName(column) == word;
}

// True when `adjective` is the name or its past participle ("highlight" -> "highlighted",
// "flag" -> "flagged", "approve" -> "approved", "cancel" -> "cancelled" or "canceled").
bool AdjectiveOf(std::string_view name, std::string_view adjective) {
  constexpr size_t kShortest = 3;
  if (name.size() < kShortest) return false;
  if (adjective == name) return true;
  const std::string stem(name);
  return adjective == stem + "ed" || adjective == stem + "d" ||
         adjective == StrCat(stem, std::string(1, stem.back()), "ed");
}

// "is_default", "is_legendary": a number column whose name says "is" holds 1 where it is so,
// where no more than the two values of a flag are counted in it.
bool NumberNamedAsFlag(const VColumn& column) {
  constexpr int64_t kFlagValues = 2;
  return Words(column.name).starts_with("is ") && column.distinct <= kFlagValues;
}

struct FlagRead {
  const VColumn* column = nullptr;
  Filter filter;
};

// The condition that keeps the rows whose flag is set; nullopt where the column's cells do not
// say surely which rows that is.
std::optional<Filter> SetCondition(const VColumn& column) {
  Filter filter{.column = column.name, .from = "user"};
  if (column.kind == "bool") {
    filter.op = "=";
    filter.values = {true};
    return filter;
  }
  if (column.kind == "number") {
    // Unsampled numbers say nothing of their cells: only a name that can mean nothing but a
    // mark set on a row makes them a flag ("delay" and "age" are figures, and "active" may
    // count active cases).
    static constexpr std::string_view kMarks[] = {"highlight", "flag",     "approved", "cancelled",
                                                  "canceled",  "selected", "marked",   "verified",
                                                  "starred",   "pinned",   "featured"};
    const std::string name = FlagName(column);
    // Sampled cells of only 0 and 1 are a flag whatever its name ("married", "union").
    const bool mark = ZeroOrOne(column).value_or(false) ||
                      std::any_of(std::begin(kMarks), std::end(kMarks),
                                  [&](std::string_view word) { return name == word; });
    // A column counted with more than the two values of a flag holds figures ("selected": how
    // many districts were picked), whatever its name.
    constexpr int64_t kFlagValues = 2;
    if ((!mark && !NumberNamedAsFlag(column)) || column.role == "id" ||
        column.ColumnFormat().format == "money" || column.distinct > kFlagValues) {
      return std::nullopt;
    }
    filter.op = "!=";
    filter.values = {0};
    return filter;
  }
  if (column.kind != "text" || column.personal || column.samples.empty()) return std::nullopt;
  std::vector<std::string> set;
  std::vector<std::string> others;
  for (const std::string& sample : column.samples) {
    if (SetWord(sample)) {
      set.push_back(sample);
    } else if (!UnsetWord(sample)) {
      others.push_back(sample);
    }
  }
  // One mark and empties ("✓" or nothing) flag the rows that hold the mark.
  if (set.empty() && others.size() == 1) set.swap(others);
  if (set.empty() || !others.empty()) return std::nullopt;
  filter.op = set.size() == 1 ? "=" : "in";
  for (const std::string& value : set) filter.values.push_back(value);
  return filter;
}

// The one column flagged by `adjective`; none when no column or several are.
std::optional<FlagRead> FlagNamed(const VTable& table, std::string_view adjective) {
  std::optional<FlagRead> found;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || (!AdjectiveOf(FlagName(column), adjective) &&
                          !AdjectiveOf(RunTogetherFlagName(column), adjective))) {
      continue;
    }
    if (found) return std::nullopt;
    const std::optional<Filter> filter = SetCondition(column);
    if (!filter) return std::nullopt;
    found = FlagRead{.column = &column, .filter = *filter};
  }
  return found;
}

// True when the flag's own name, said as the adjective at `at` ("were approved", "how many
// approved claims" over approved), was read as the column to group by or to count the different
// values of: said of the rows, it keeps those it marks instead.
bool ReadAsTheFlagColumn(const Road& road, const VColumn& column, size_t at) {
  const Choices& choices = road.out.choices;
  const auto grouped = road.out.group_at.find(column.name);
  if (grouped != road.out.group_at.end() && grouped->second == at) {
    return std::any_of(choices.groupings.begin(), choices.groupings.end(),
                       [&](const Grouping& grouping) {
                         return grouping.column == column.name && grouping.grain.empty();
                       });
  }
  return choices.measures.size() == 1 && choices.measures.front().column == column.name &&
         choices.measures.front().agg == "count_distinct";
}

// The word right before the first of `nouns` that a flag of the table names, as its bytes and
// flag; nullopt when none does.
std::optional<std::pair<std::pair<size_t, size_t>, FlagRead>> FlagBeforeNoun(
    const Road& road, const VTable& table, const std::vector<Hit>& nouns) {
  static const RE2 kLastWord(R"(([a-z]+)\s+$)");
  for (const Hit& noun : nouns) {
    re2::StringPiece word;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), noun.a), kLastWord, &word)) {
      continue;
    }
    // "non-security releases" keeps the rows the flag is not set for: ReadFlagWords reads it.
    static const RE2 kNon(R"(\bnon[- ]?$)");
    if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), road.OffsetOf(word)), kNon)) {
      continue;
    }
    if (std::optional<FlagRead> flag =
            FlagNamed(table, std::string_view(word.data(), word.size()))) {
      const size_t start = road.OffsetOf(word);
      return std::pair{std::pair{start, start + word.size()}, *flag};
    }
  }
  return std::nullopt;
}

// The one yes or no column the noun phrase names: by its whole name ("housing loan" over
// housing_loan), else by the phrase's one word or by the first of two ("a housing loan" over
// housing, the loan it qualifies being of that kind). Null when none or several do.
const VColumn* YesNoColumnNamed(const VTable& table, const std::vector<std::string>& words) {
  const std::string whole = Singular(
      StrCat(words.front(), words.size() > 1 ? " " : "", words.size() > 1 ? words.back() : ""));
  const std::string first = words.size() == 1 ? Singular(words.front()) : words.front();
  const VColumn* by_whole = nullptr;
  const VColumn* by_first = nullptr;
  int wholes = 0;
  int firsts = 0;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    const std::string name = Words(column.name);
    // "a taxi rank" over hasTaxiRank, "a DB Lounge" over hasDBLounge, said with or without blanks.
    const std::string flag = FlagWords(column);
    if (Singular(name) == whole ||
        (words.size() > 1 && flag != name && Joined(flag) == Joined(whole))) {
      by_whole = &column;
      ++wholes;
    } else if (FlagNameIs(column, first)) {
      by_first = &column;
      ++firsts;
    }
  }
  if (wholes > 0) return wholes == 1 ? by_whole : nullptr;
  return firsts == 1 ? by_first : nullptr;
}

// True when a number column other than the flag is named by the phrase's last word or the whole
// phrase ("a loan amount"): the phrase names a figure, not what a flag says. A flag kept as 0 and
// 1 is a number column itself.
bool NamesAFigure(const VTable& table, const std::vector<std::string>& words, const VColumn& flag) {
  const std::string whole = words.size() > 1 ? StrCat(words.front(), " ", words.back()) : "";
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    const std::string name = Words(column.name);
    return &column != &flag && column.kind == "number" && (name == words.back() || name == whole);
  });
}

// True when a filter of the reading holds one of the phrase's words as its value ("with a
// loan" where loan is a value of purpose): the words were read as something else.
bool WordsReadAsValue(const Road& road, const std::vector<std::string>& words) {
  return std::any_of(
      road.out.choices.filters.begin(), road.out.choices.filters.end(), [&](const Filter& filter) {
        return std::any_of(
            filter.values.begin(), filter.values.end(), [&](const nlohmann::json& value) {
              return value.is_string() && std::find(words.begin(), words.end(),
                                                    Lower(value.get<std::string>())) != words.end();
            });
      });
}

// True when one of the phrase's words is said again outside [start, end) ("a housing loan and a
// loan"): what the reading took it as there cannot be told from the phrase.
bool SaidElsewhere(const Road& road, const std::vector<std::string>& words, size_t start,
                   size_t end) {
  for (const std::string& word : words) {
    const RE2 said(StrCat(R"((\b)", word, R"(s?\b))"));
    re2::StringPiece rest(road.lowered);
    re2::StringPiece found;
    while (RE2::FindAndConsume(&rest, said, &found)) {
      const size_t at = road.OffsetOf(found);
      if (at < start || at >= end) return true;
    }
  }
  return false;
}

// Reads one phrase of having: its lead word, article and one or two words at [start, end).
void ReadOneFlagNoun(Road& road, const VTable& table, std::string_view lead,
                     std::string_view article, const std::vector<std::string>& words,
                     size_t words_at, size_t start, size_t end) {
  static const RE2 kNegated(R"((?:\bnot|\bnever|n't)\s+(?:[a-z]+\s+){0,1}$)");
  // "did not have asthma", "never had asthma": the negation right before the verb of having.
  static const RE2 kNegatedHaving(
      R"(((?:\b(?:did|do|does|have|has|had)\s+)?(?:\bnot|\bnever)\s+|\b[a-z]+n['’]t\s+)$)");
  // A letter or two alone ("in y") names a column only by chance; before a second word it may
  // be a short name's ("a DB Lounge").
  constexpr size_t kShortest = 3;
  // "in" names a state ("in default"), never a thing had.
  if ((words.size() == 1 && words.front().size() < kShortest) ||
      (lead == "in" && (!article.empty() || words.size() > 1))) {
    return;
  }
  const re2::StringPiece before(road.lowered.data(), start);
  re2::StringPiece negation;
  const bool negated = RE2::PartialMatch(before, kNegatedHaving, &negation) && lead != "without" &&
                       lead != "with" && lead != "in" && article != "no";
  if (!negated && RE2::PartialMatch(before, kNegated)) return;
  const VColumn* column = YesNoColumnNamed(table, words);
  if (column == nullptr) column = QualifiedFlagNamed(table, words);
  if (column == nullptr || NamesAFigure(table, words, *column) || WordsReadAsValue(road, words) ||
      SaidElsewhere(road, words, start, end)) {
    return;
  }
  // A blank cell of a flag said not had may be a no or not known.
  if (negated && (HasBlanks(table, *column) || !road.Free(road.OffsetOf(negation), start))) return;
  if (negated) start = road.OffsetOf(negation);
  const bool yes = !negated && lead != "without" && article != "no";
  const std::optional<Filter> filter = YesNoCondition(*column, yes);
  if (!filter) return;
  // The phrase's words may have been read as the columns they name: they say the condition.
  Choices& choices = road.out.choices;
  const auto named_here = [&](const std::string& name) {
    const auto at = road.out.group_at.find(name);
    return at != road.out.group_at.end() && at->second >= words_at && at->second < end;
  };
  std::erase_if(choices.groupings,
                [&](const Grouping& grouping) { return named_here(grouping.column); });
  std::erase_if(road.out.group_at, [&](const auto& entry) { return named_here(entry.first); });
  std::erase_if(choices.columns, [&](const std::string& name) {
    return std::find(words.begin(), words.end(), Words(name)) != words.end();
  });
  // "how many have had cancer" over a flag of 0 and 1 read as its sum: the rows are counted.
  if (choices.measures.size() == 1 && choices.measures.front().column == column->name &&
      (choices.measures.front().agg == "sum" || choices.measures.front().agg == "count_distinct")) {
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
    std::erase_if(road.measure_at, [&](const auto& entry) { return entry.first == column->name; });
  }
  road.Take(start, end);
  choices.filters.push_back(*filter);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” keeps the rows whose ", column->name, " is ",
                                  yes ? "yes" : "no"));
}

// The one visible yes or no column whose one-word name is the singular of the plural `word`
// ("cities" for city, "territories" for is_territory); null for none, several or a word that is
// no plural.
const VColumn* FlagOfPlural(const VTable& table, std::string_view word) {
  const std::string singular = Singular(word);
  if (singular == word) return nullptr;
  // A few plurals in "ies" drop only the "s" ("movies").
  const std::string without_s(word.substr(0, word.size() - 1));
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || (!FlagNameIs(column, singular) && !FlagNameIs(column, without_s)) ||
        !YesNoCondition(column, true)) {
      return false;
    }
    return true;
  });
}

// True when [start, end) holds a term naming the table's rows ("cities" over ph_cities).
bool RowNounAt(const Road& road, size_t start, size_t end) {
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                     [&](const auto& noun) { return noun.first < end && start < noun.second; });
}

// Takes the flag's noun at [start, end) as the condition `filter`: the words may have been read
// as the column to group by or to count the different values of.
void KeepFlaggedRows(Road& road, const VColumn& column, Filter filter, size_t start, size_t end) {
  Choices& choices = road.out.choices;
  std::erase_if(choices.groupings, [&](const Grouping& grouping) {
    return grouping.column == column.name && grouping.grain.empty();
  });
  road.out.group_at.erase(column.name);
  std::erase(choices.columns, column.name);
  if (choices.measures.size() == 1 && choices.measures.front().column == column.name &&
      choices.measures.front().agg == "count_distinct") {
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  }
  road.Take(start, end);
  choices.filters.push_back(std::move(filter));
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” keeps the rows whose ", column.name, " is yes"));
}

// "how many of them are cities", "which states are territories", "how many territories are
// there": a yes or no column's noun in the plural, said after "are" or "were" or counted after
// "how many", keeps the rows whose column is yes. Counted, the noun must not be the one the rows
// are named by: over a table of cities with a flag city, "how many cities" may mean every row
// or the flagged ones, and is declined; so are "are not cities", which may keep empty cells, and
// the noun read elsewhere as the flag to group by without "by" ("the area of the territories").
void ReadFlagNounOfRows(Road& road, const VTable& table) {
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  static const RE2 kBeing(R"(\b(?:are|were)(\s+not|n['’]t)?\s+$)");
  // One word may stand between ("how many US territories"): left unread, it declines.
  static const RE2 kHowMany(R"(\bhow\s+many\s+(?:[a-z]+\s+)?$)");
  static const RE2 kGroupedBy(R"(\b(?:by|per|each)\s+$)");
  static const RE2 kMarkedAs(R"(\b(?:marked|flagged|listed|labell?ed|tagged)\s+as\s+(?:an?\s+)?$)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  bool read = false;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const VColumn* column = FlagOfPlural(table, std::string_view(word.data(), word.size()));
    if (column == nullptr) continue;
    const size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    const re2::StringPiece before(road.lowered.data(), start);
    re2::StringPiece negation;
    const bool being = RE2::PartialMatch(before, kBeing, &negation);
    const bool row_noun = RowNounAt(road, start, end);
    if (!negation.empty() || (!being && row_noun)) {
      road.flag_noun_unsure = true;
      return;
    }
    // "are marked as prereleases" is ReadFlagWords' to read, with its verb.
    if (RE2::PartialMatch(before, kMarkedAs)) continue;
    if (!being && !RE2::PartialMatch(before, kHowMany)) {
      // "the total area of the territories" grouped by the flag answers for both of its values.
      const auto grouped = road.out.group_at.find(column->name);
      if (grouped != road.out.group_at.end() && grouped->second == start &&
          !RE2::PartialMatch(before, kGroupedBy)) {
        road.flag_noun_unsure = true;
        return;
      }
      continue;
    }
    if (!road.Free(start, end) && !row_noun && !ReadAsTheFlagColumn(road, *column, start)) continue;
    if (read) {
      // "how many are cities or towns" asks for either, which one condition each does not say.
      road.flag_noun_unsure = true;
      return;
    }
    KeepFlaggedRows(road, *column, *YesNoCondition(*column, true), start, end);
    read = true;
  }
}

// "How many districts were selected" over a number column named as a mark whose cells nobody
// counted: it may as well hold how many of the summed things were selected as mark the rows.
bool UnsureMarkOfSummedRows(const Choices& choices, const VColumn& flag) {
  const bool unseen = flag.kind == "number" && flag.distinct < 0 && flag.samples.empty();
  return unseen &&
         std::any_of(choices.measures.begin(), choices.measures.end(), [](const Measure& measure) {
           return measure.agg == "sum" && measure.column != "*";
         });
}

}  // namespace

void ReadFlagNoun(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadFlagNounOfRows(road, *table);
  // "have a housing loan", "with a loan", "without loans", "in default", "support ACH debit": one
  // or two words after a verb of having or a preposition, ending the question or a clause.
  static const RE2 kHaving(
      R"(\b((has\s+had|have\s+had|had\s+had|has|have|had|having|with|without|in|offer|offers|offering|provide|provides|support|supports|supporting|accept|accepts)\s+(?:(a|an|any|no)\s+)?([a-z]+)(?:\s+([a-z]+))?)\s*(?:[?.!,:;]|$|\b(?:and|or|who|that|in|on|at|during|from|since|by|are|were|is|was)\b))");
  re2::StringPiece phrase, lead, article, first, second;
  re2::StringPiece rest(road.lowered);
  while (RE2::FindAndConsume(&rest, kHaving, &phrase, &lead, &article, &first, &second)) {
    std::vector<std::string> words = {std::string(first.data(), first.size())};
    if (!second.empty()) words.emplace_back(second.data(), second.size());
    const size_t start = road.OffsetOf(phrase);
    ReadOneFlagNoun(road, *table, std::string_view(lead.data(), lead.size()),
                    std::string_view(article.data(), article.size()), words, road.OffsetOf(first),
                    start, start + phrase.size());
    // The word that ended the phrase may lead the next one ("with a loan and in default").
    const size_t after = start + phrase.size();
    rest = re2::StringPiece(road.lowered.data() + after, road.lowered.size() - after);
  }
}

void ReadFlagAdjective(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  if (table == nullptr) return;
  // Said of the rows ("are highlighted", "are flagged as highlighted", "metro areas flagged as
  // highlighted") or right before their noun ("how many flagged orders").
  static const RE2 kAfterBeing(
      R"(\b(?:is|are|was|were|be|been|being)\s+(not\s+)?((?:marked|flagged)\s+as\s+)?([a-z]+)\b)");
  static const RE2 kMarked(R"(\b((?:marked|flagged)\s+as\s+)([a-z]+)\b)");
  re2::StringPiece negation;
  re2::StringPiece marked;
  re2::StringPiece word;
  std::optional<FlagRead> flag;
  size_t start = 0;
  size_t end = 0;
  // Where "marked as" or "flagged as" begins before the flag's word; the word's start if unsaid.
  size_t said_from = 0;
  // Each place the pattern matches in turn, until one names a flag ("what is the average age of
  // those who are married": "is the" names none, "are married" does).
  const auto flag_after = [&](const RE2& pattern, re2::StringPiece* negated) {
    re2::StringPiece rest(road.lowered);
    while (negated != nullptr ? RE2::FindAndConsume(&rest, pattern, negated, &marked, &word)
                              : RE2::FindAndConsume(&rest, pattern, &marked, &word)) {
      start = road.OffsetOf(word);
      end = start + word.size();
      said_from = marked.empty() ? start : road.OffsetOf(marked);
      // "UPI-enabled" is one word: ReadFlagWords reads it whole.
      if (end < road.lowered.size() && road.lowered[end] == '-') continue;
      flag = FlagNamed(*table, std::string_view(word.data(), word.size()));
      if (flag) return;
    }
  };
  flag_after(kAfterBeing, &negation);
  // "not highlighted" may keep empties or zeros, which the flag alone does not say.
  if (flag && !negation.empty()) return;
  if (!flag) flag_after(kMarked, nullptr);
  if (flag && !road.Free(said_from, start)) return;
  if (!flag) {
    const auto before_noun = FlagBeforeNoun(road, *table, nouns);
    if (!before_noun) return;
    std::tie(start, end) = before_noun->first;
    said_from = start;
    flag = before_noun->second;
  }
  if (!flag || (!road.Free(start, end) && !ReadAsTheFlagColumn(road, *flag->column, start))) {
    return;
  }
  Choices& choices = road.out.choices;
  const std::string& name = flag->column->name;
  if (UnsureMarkOfSummedRows(choices, *flag->column)) {
    road.flag_noun_unsure = true;
    return;
  }
  std::erase_if(choices.groupings,
                [&](const Grouping& grouping) { return grouping.column == name; });
  road.out.group_at.erase(name);
  // "how many approved claims" counts the claims, not the different values of approved.
  if (choices.measures.size() == 1 && choices.measures.front().column == name &&
      choices.measures.front().agg == "count_distinct") {
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  }
  road.Take(std::min(said_from, start), end);
  choices.filters.push_back(flag->filter);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” keeps the rows whose ", name, " is set"));
}

}  // namespace ks::answer::internal
