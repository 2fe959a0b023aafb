// A verb that only says again what a column's name says about its values: "how many races did
// Rudd Racing win" over Winning team, "films directed by Lee" over Directed by, "how many goals
// were scored by Hale" over Scorer. The value already keeps the rows to those where that column
// holds it, so the verb adds nothing and is let go. It is let go only where the value is the one
// text value the rows are kept to, the verb is not negated, and its stem opens no word of another
// column's name: "won" beside both Winner and Winning margin could name either. Said plainly after
// "did" and the value ("how many years did Pinky May manage"), the verb is let go only where the
// column is named for its doer (Manager). "Who" before such
// a verb ("who won in 2003" over Winner) asks for that column itself.
#include "answer/reader_column_name_verbs.h"

#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_winners.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The shortest stem that may name a column; shorter ones ("us" of used) open too many words.
constexpr size_t kShortestStem = 4;

// The stem of a verb said in the past or with an -s ("directed" direct, "scored" scor, "won"
// win); empty for a word that is no such verb form.
std::string StemOfVerb(std::string_view word) {
  if (word == "win" || word == "wins" || word == "won") return "win";
  std::string_view stem;
  if (word.ends_with("ed")) stem = word.substr(0, word.size() - 2);
  if (stem.size() < kShortestStem) return "";
  return std::string(stem);
}

// True when a word of the column's name opens with `stem` ("winning" with win).
bool NameOpensWith(const VColumn& column, std::string_view stem) {
  for (const std::string& name : {column.name, column.chat}) {
    if (name.empty()) continue;
    const std::vector<std::string> words = absl::StrSplit(Words(name), ' ', absl::SkipEmpty());
    for (const std::string& word : words) {
      if (word.starts_with(stem)) return true;
    }
  }
  return false;
}

// The one text column the question's own values keep the rows to with "="; null when none or
// several are.
const VColumn* ColumnKeptTo(const Road& road, const VTable& table) {
  const VColumn* kept = nullptr;
  for (const Filter& filter : road.out.choices.filters) {
    if (filter.from != "user") continue;
    const VColumn* column = table.Column(filter.column);
    if (filter.op != "=" || filter.values.size() != 1 || !filter.values.front().is_string() ||
        column == nullptr || column->kind != "text") {
      return nullptr;
    }
    if (kept != nullptr && kept != column) return nullptr;
    kept = column;
  }
  return kept;
}

// True when the words right before `at` negate what follows ("did not win", "never won").
bool NegatedBefore(const Road& road, size_t at) {
  static const RE2 kNegation(R"((?:\bnot|\bnever|n['’]t)\s+$)");
  const size_t from = at > 16 ? at - 16 : 0;
  return RE2::PartialMatch(std::string_view(road.lowered).substr(from, at - from), kNegation);
}

// True when `verb` is said in its plain form right after the value keeping the rows, with "did",
// "does" or "do" before that value ("how many years did Pinky May manage the team"), and a word of
// the column's name is the noun of that verb's doer ("manager", "director", "coach"): the value is
// then the doer the column names, which the rows already keep. Any other plain word may be a noun
// or a verb said of something else, and is not read so; so is a verb with a preposition after
// it ("did Noah Brandt play for") and any reading but a count of the rows.
bool PlainVerbOfDoerAfterValue(const Road& road, const VColumn& kept, size_t start,
                               std::string_view verb) {
  static const RE2 kAuxiliary(R"(\b(?:did|does|do)\s+([^?.!,]+?)\s+$)");
  // "did Noah Brandt play for" relates the doer to a thing after the verb, which it names.
  static const RE2 kPrepositionAfter(R"(^\s+(?:for|in|at|on|with|against|under|to|from|by)\b)");
  if (verb.size() < kShortestStem || verb.ends_with("ed") || verb.ends_with("ing")) return false;
  if (RE2::PartialMatch(std::string_view(road.lowered).substr(start + verb.size()),
                        kPrepositionAfter)) {
    return false;
  }
  // Only a count of the doer's rows: there the verb says no more than the value already does.
  const std::vector<Measure>& measures = road.out.choices.measures;
  if (measures.size() != 1 ||
      (measures.front().agg != "count" && measures.front().agg != "count_distinct")) {
    return false;
  }
  re2::StringPiece subject;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kAuxiliary, &subject)) {
    return false;
  }
  // The subject is the kept value itself, all of its words read.
  const size_t subject_at = road.OffsetOf(subject);
  for (size_t at = subject_at; at < subject_at + subject.size(); ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return false;
  }
  const auto says_value = [&](const Filter& filter) {
    return filter.from == "user" && EqualFold(filter.column, kept.name) &&
           Words(filter.values.front().get<std::string>()) ==
               Words(std::string_view(subject.data(), subject.size()));
  };
  if (!std::ranges::any_of(road.out.choices.filters, says_value)) return false;
  const std::string doer = verb.ends_with('e') ? StrCat(verb, "r") : StrCat(verb, "er");
  const std::string doer_or = StrCat(verb, "or");
  for (const std::string& name : {kept.name, kept.chat}) {
    if (name.empty()) continue;
    const std::vector<std::string> words = absl::StrSplit(Words(name), ' ', absl::SkipEmpty());
    for (const std::string& word : words) {
      if (word == doer || word == doer_or || word == verb) return true;
    }
  }
  return false;
}

// The one visible column whose name opens with `stem`; null when none or several do.
const VColumn* OnlyColumnOpeningWith(const VTable& table, std::string_view stem) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || !NameOpensWith(column, stem)) return false;
    return true;
  });
}

}  // namespace

void ReadWhoByColumnVerb(Road& road, const VTable* table) {
  static const RE2 kWhoVerb(R"(^\s*(who)\s+([a-z]+)\b)");
  // "who won the most", "who won the year after" rank or order the rows: no plain list answers.
  static const RE2 kRankOrOrder(
      R"(\b((?:most|least|fewest|more|less|fewer|highest|lowest|top|best|worst|first|last|next|)"
      R"(previous|before|after|then|often|times|many|much|only|every|each|all))\b)");
  Choices& choices = road.out.choices;
  re2::StringPiece who, verb;
  if (table == nullptr || !choices.measures.empty() || !choices.groupings.empty() ||
      !choices.columns.empty() || choices.top ||
      !RE2::PartialMatch(road.lowered, kWhoVerb, &who, &verb)) {
    return;
  }
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kRankOrOrder, &word)) {
    if (road.Free(word)) return;
  }
  // "who won, A or B" sets two rows against each other, which another reading answers.
  const auto two_named = [](const Filter& filter) { return filter.op != "="; };
  if (std::ranges::any_of(choices.filters, two_named)) return;
  const size_t start = road.OffsetOf(verb);
  const std::string stem = StemOfVerb(std::string_view(verb.data(), verb.size()));
  if (stem.empty() || !road.Free(start, start + verb.size())) return;
  const VColumn* asked = OnlyColumnOpeningWith(*table, stem);
  if (asked == nullptr || asked->kind != "text" || asked->personal) return;
  // "Winning score" opens with the verb but holds a figure of the win, not who won.
  if (stem == "win" && asked != WinnerColumn(*table)) return;
  const auto on_asked = [&](const Filter& filter) { return EqualFold(filter.column, asked->name); };
  if (std::ranges::any_of(choices.filters, on_asked)) return;
  road.TakeIfFree(who);
  road.Take(start, start + verb.size());
  choices.columns = {asked->name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, verb.size()), "” asks for ", asked->name));
}

void ReadVerbOfValueColumn(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const VColumn* kept = ColumnKeptTo(road, *table);
  if (kept == nullptr) return;
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    if (!road.Free(start, end)) continue;
    const std::string_view said(word.data(), word.size());
    if (NegatedBefore(road, start)) continue;
    std::string stem = StemOfVerb(said);
    if (stem.empty() && PlainVerbOfDoerAfterValue(road, *kept, start, said)) {
      stem = said.ends_with('e') ? said.substr(0, said.size() - 1) : said;
    }
    if (stem.empty() || !NameOpensWith(*kept, stem)) continue;
    const auto names_other = [&](const VColumn& column) {
      return &column != kept && !column.hidden && NameOpensWith(column, stem);
    };
    if (std::ranges::any_of(table->Columns(), names_other)) continue;
    road.Take(start, end);
    road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” says what ",
                                    kept->name, " holds"));
  }
}

}  // namespace ks::answer::internal
