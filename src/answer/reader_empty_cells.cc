// Empty cells said in words: "orders that have not been shipped yet" over a ShippedDate, "how many
// customers have no fax number" over Fax. The rows kept are those whose cell of the column named
// is empty; "how many suppliers have a fax number" keeps those whose cell is filled in. Only a
// count or a list of the rows is read so, and only where the word said is the column's own name.
// Blank cells left out in words ("not counting blanks", "that have an unsaturation value") say
// what a count of different values, an average or an extreme does already; beside a grouping or
// a count of the rows they keep the rows whose cell is filled in.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {
// Words that leave the blank cells out: "not counting blanks", "(ignoring empty values)", "not
// counting groups with no kind given".
constexpr std::string_view kBlankWords =
    R"(\s*,?\s*\(?\s*(?:not\s+counting|ignoring|excluding|leaving\s+out|skipping|without\s+counting)\s+)"
    R"((?:the\s+)?(?:blanks?|blank\s+(?:cells|values|entries|ones|rows)|)"
    R"(empty\s+(?:cells|values|entries|ones|rows)|empties|nulls?|missing\s+(?:values|ones|entries)|)"
    R"((?:[a-z]+\s+)?(?:with|that\s+have|having)\s+no\s+[a-z][a-z ]*?)"
    R"((?:\s+(?:given|listed|recorded|set|entered|filled\s+in))?)\s*\)?)";

// Where the blank words closing the question begin and end; nullopt when none close it.
std::optional<std::pair<size_t, size_t>> BlankWordsAtEnd(const Road& road) {
  static const RE2 kAtEnd(StrCat("(", kBlankWords, R"()\s*[?.!]?\s*$)"));
  re2::StringPiece said;
  if (!RE2::PartialMatch(road.lowered, kAtEnd, &said)) return std::nullopt;
  return std::pair{road.OffsetOf(said), road.OffsetOf(said) + said.size()};
}

// True when the reading counts the rows or lists them, ungrouped but for `grouped`, with no
// condition on `column` yet.
bool CountsOrListsRows(const Choices& choices, const VColumn& column, bool grouped) {
  // "how many crawler patterns have no addition date": the different ones counted are rows too.
  const bool counted =
      choices.measures.size() == 1 &&
      ((choices.measures.front().column == "*" && choices.measures.front().agg == "count") ||
       (choices.measures.front().agg == "count_distinct" &&
        choices.measures.front().column != column.name));
  const bool listed = choices.measures.empty() && choices.output == "list";
  const bool groupings_ok =
      grouped ? choices.groupings.size() == 1 && choices.groupings.front().column == column.name
              : choices.groupings.empty();
  const bool kept = std::any_of(choices.filters.begin(), choices.filters.end(),
                                [&](const Filter& filter) { return filter.column == column.name; });
  return (counted || listed) && groupings_ok && !kept && !choices.compare && !choices.top;
}

// True when the column's sampled cells, lowered, match `pattern`: any one of them, or all of
// them (and there is at least one) when `every`.
bool SamplesMatch(const VColumn& column, const RE2& pattern, bool every) {
  const auto matches = [&pattern](const std::string& cell) {
    return RE2::FullMatch(Lower(cell), pattern);
  };
  if (!every) return std::any_of(column.samples.begin(), column.samples.end(), matches);
  return !column.samples.empty() &&
         std::all_of(column.samples.begin(), column.samples.end(), matches);
}

// True when a sampled cell of the column writes "nothing" as a word ("N/A", "none"): there an
// empty cell is not how a missing one is kept, and IS NULL would miss them.
bool WritesNothingAsWord(const VColumn& column) {
  static const RE2 kNothing(R"(^\s*(?:n/?a|null|none|nil|nan|unknown|-+|—+|–+|\?)\s*$)");
  return SamplesMatch(column, kNothing, false);
}

// True when the column's samples are yes and no (or true and false): "have a loan" there names a
// value, which the word conditions read.
bool SaysYesOrNo(const VColumn& column) {
  static const RE2 kYesNo(R"(^\s*(?:y|n|yes|no|true|false|t|f)\s*$)");
  return SamplesMatch(column, kYesNo, true);
}

// Keeps the rows whose cell of the column is empty (`op` "is_null") or filled ("not_null").
void KeepEmpty(Road& road, const VColumn& column, size_t start, size_t end,
               std::string_view op = "is_null") {
  Choices& choices = road.out.choices;
  road.Take(start, end);
  choices.groupings.clear();
  road.out.group_at.erase(column.name);
  road.out.wants_rank = false;
  if (!choices.measures.empty()) {
    choices.output = "number";
    choices.output_from = "user";
  }
  choices.filters.push_back(Filter{.column = column.name, .op = std::string(op), .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” keeps the rows whose ", column.name,
                                  op == "is_null" ? " is empty" : " is filled in"));
}

// The one date column whose name's first word is `verb` ("shipped" for Shipped Date).
const VColumn* DateOfVerb(const VTable& table, std::string_view verb) {
  const VColumn* found = nullptr;
  for (const VColumn* column : table.DateColumns()) {
    const std::vector<std::string> words =
        absl::StrSplit(Words(column->name), ' ', absl::SkipEmpty());
    if (words.size() < 2 || words.front() != verb) continue;
    if (found != nullptr) return nullptr;
    found = column;
  }
  return found;
}

// "have not been shipped yet", "not yet shipped", "were never delivered": the rows whose date of
// that event is empty.
void ReadNotYetDone(Road& road, const VTable& table) {
  static const RE2 kNotYet(
      R"(\b((?:not|never)\s+(?:yet\s+)?(?:been\s+)?([a-z]{3,}ed)(?:\s+yet)?)\s*(?:[?.!]\s*)?$)");
  re2::StringPiece said, verb;
  if (!RE2::PartialMatch(road.lowered, kNotYet, &said, &verb)) return;
  const VColumn* date = DateOfVerb(table, std::string_view(verb.data(), verb.size()));
  const size_t start = road.OffsetOf(said);
  if (date == nullptr || WritesNothingAsWord(*date) || !road.Free(start, start + said.size()) ||
      !CountsOrListsRows(road.out.choices, *date, false) || road.out.choices.period) {
    return;
  }
  KeepEmpty(road, *date, start, start + said.size());
}

// "have no fax number", "without a phone", "missing email": the text column named right after.
const RE2& NoColumnSaid() {
  static const RE2 kNo(
      R"(\b((?:have|has|had|with)\s+no|without(?:\s+an?)?|missing(?:\s+an?)?)\s+([a-z]+)(\s+(?:numbers?|address(?:es)?|codes?|dates?))?\b)"
      R"(((?:\s+(?:listed|recorded|given|entered|filled\s+in|on\s+file))?(?:\s*\(\s*(?:blank|empty|missing|none|null)\s*\))?))");
  return kNo;
}

// "have a fax number", "have an IATA airport code" at the end of the question; "do not have"
// or "never had" before it says the cell is empty.
const RE2& ColumnHadSaid() {
  static const RE2 kHas(
      R"(\b((?:have|has|had|with)\s+an?)\s+([a-z]+(?:\s+[a-z]+){0,2}?))"
      R"((\s+(?:number|address|code|date))?)"
      R"(((?:\s+(?:listed|recorded|given|entered|filled\s+in|on\s+file))?)"
      R"((?:\s*\(\s*(?:non-?blank|not\s+blank|non-?empty|not\s+empty|filled(?:\s+in)?)\s*\))?))"
      R"(\s*[?.!]?\s*$)");
  return kHas;
}

// The text column called `said`, or `said` and the kind noun after it ("phone number" over
// phone_number, "iata code" over iata_code); null when none is. `with_kind` tells which.
const VColumn* TextColumnCalled(const VTable& table, std::string_view said, std::string_view kind,
                                bool& with_kind) {
  const std::string whole = kind.empty() ? "" : StrCat(said, " ", Singular(TrimSpace(kind)));
  const VColumn* column = nullptr;
  // "airport code" for iata_airport_code: the one column whose name ends in the words said.
  const VColumn* ending = nullptr;
  size_t endings = 0;
  for (const VColumn& candidate : table.Columns()) {
    if (candidate.hidden || (candidate.kind != "text" && candidate.kind != "date")) continue;
    const std::string words = Words(candidate.name);
    if (words == said || (!whole.empty() && words == whole)) {
      column = &candidate;
      with_kind = words == whole;
    } else if (!whole.empty() && words.ends_with(StrCat(" ", whole))) {
      ending = &candidate;
      ++endings;
    }
  }
  if (column == nullptr && endings == 1) {
    column = ending;
    with_kind = true;
  }
  return column;
}

// Where the negation right before `at` begins ("do not ", "don't ", "never "); nullopt when none
// is said there.
std::optional<size_t> NegationBefore(const Road& road, size_t at) {
  static const RE2 kNegation(
      R"(((?:\b(?:do|does|did)\s+not|\b(?:do|does|did)n['’]?t|\bnever)\s+)$)");
  re2::StringPiece negation;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNegation, &negation)) {
    return std::nullopt;
  }
  return road.OffsetOf(negation);
}

// The text column named in words `said` matches, read as a grouping or left unread, keeps the
// rows whose cell is empty (`op` "is_null") or filled in ("not_null"); filled in, said after a
// negation ("do not have a fax number"), empty.
void ReadNoneOfColumn(Road& road, const VTable& table, const RE2& said_pattern,
                      std::string_view op) {
  re2::StringPiece rest(road.lowered), word, name, kind, after;
  while (RE2::FindAndConsume(&rest, said_pattern, &word, &name, &kind, &after)) {
    bool with_kind = false;
    const VColumn* column = TextColumnCalled(table, std::string_view(name.data(), name.size()),
                                             std::string_view(kind.data(), kind.size()), with_kind);
    size_t start = road.OffsetOf(word);
    // "not counting members with no email" leaves those rows out; ReadBlanksLeftOut reads it.
    if (const auto blank = BlankWordsAtEnd(road); blank && blank->first <= start) continue;
    const size_t named_end =
        kind.empty() ? road.OffsetOf(name) + name.size() : road.OffsetOf(kind) + kind.size();
    // "listed (blank)" after the column says the same again (a count may have taken "listed").
    const size_t end = after.empty() ? named_end : road.OffsetOf(after) + after.size();
    if (column == nullptr || WritesNothingAsWord(*column) ||
        (op == "not_null" && SaysYesOrNo(*column)) || !road.Free(start, start + word.size())) {
      continue;
    }
    const Choices& choices = road.out.choices;
    const bool grouped = !choices.groupings.empty();
    if (!CountsOrListsRows(choices, *column, grouped)) continue;
    // A kind noun after the name ("fax number") that another column's name holds is that column.
    if (!with_kind && !kind.empty() && !road.Free(road.OffsetOf(kind), named_end)) continue;
    std::string_view kept = op;
    if (const std::optional<size_t> negation = NegationBefore(road, start)) {
      // "have no fax number" after "do not" says it twice, which no reading takes surely.
      if (op != "not_null" || !road.Free(*negation, start)) return;
      start = *negation;
      kept = "is_null";
    }
    KeepEmpty(road, *column, start, end, kept);
    return;
  }
}

// The aggregations that leave an empty cell out by themselves.
bool LeavesBlanksOut(const Measure& measure) {
  static constexpr std::string_view kAggs[] = {
      "count_distinct", "avg", "median", "min", "max", "sum"};
  return measure.column != "*" &&
         std::find(std::begin(kAggs), std::end(kAggs), measure.agg) != std::end(kAggs);
}

// True when the words of `words` said in [start, end) are free: the others there may name the
// rows or the column, which a reading took.
template <size_t N>
bool WordsFree(const Road& road, size_t start, size_t end, const std::string_view (&words)[N]) {
  const std::string_view text = std::string_view(road.lowered).substr(start, end - start);
  for (const WordRun& run : WordRuns(text, true)) {
    const std::string_view word = text.substr(run.start, run.end - run.start);
    if (std::find(std::begin(words), std::end(words), word) != std::end(words) &&
        !road.Free(start + run.start, start + run.end)) {
      return false;
    }
  }
  return true;
}

// The words blank words say beside the rows' noun and the column's name.
constexpr std::string_view kBlankOwnWords[] = {
    "not",   "counting", "ignoring", "excluding", "leaving", "out",    "skipping", "without",
    "blank", "blanks",   "empty",    "empties",   "null",    "nulls",  "missing",  "no",
    "with",  "having",   "that",     "have",      "given",   "listed", "recorded", "entered"};
constexpr std::string_view kFilledOwnWords[] = {"that",   "which", "who",      "have", "has",
                                                "had",    "with",  "counting", "only", "those",
                                                "having", "a",     "an"};

void TakeBlankWords(Road& road, size_t start, size_t end, std::string_view says) {
  road.Take(start, end);
  road.out.hints.push_back(
      StrCat("“", TrimSpace(road.question.substr(start, end - start)), "” ", says));
}

void KeepFilled(Road& road, const VColumn& column) {
  road.out.choices.filters.push_back(
      Filter{.column = column.name, .op = "not_null", .from = "user"});
}

// The column named in blank words ("with no operator") is no grouping: groupings read from
// there are dropped, and one said twice is kept once.
void DropGroupingsSaidIn(Road& road, size_t start, size_t end) {
  Choices& choices = road.out.choices;
  std::vector<Grouping> kept;
  for (const Grouping& grouping : choices.groupings) {
    const auto at = road.out.group_at.find(grouping.column);
    const bool said_in = at != road.out.group_at.end() && at->second >= start && at->second < end;
    const bool again = std::any_of(kept.begin(), kept.end(), [&](const Grouping& other) {
      return other.column == grouping.column;
    });
    if (said_in) road.out.group_at.erase(at);
    if (!said_in && !again) kept.push_back(grouping);
  }
  if (kept.size() == choices.groupings.size()) return;
  choices.groupings = std::move(kept);
  if (choices.groupings.empty() && !choices.top) {
    choices.output = "number";
    road.out.wants_rank = false;
  }
}

// "how many different kinds are there, not counting blanks", "which operator runs the most bots,
// ignoring entries with no operator": at the close of the question.
void ReadBlankWordsAtEnd(Road& road, const VTable& table) {
  const std::optional<std::pair<size_t, size_t>> span = BlankWordsAtEnd(road);
  if (!span) return;
  const auto [start, end] = *span;
  const std::string named =
      BlankWordsColumn(std::string_view(road.lowered).substr(start, end - start));
  const VColumn* column = named.empty() ? nullptr : ColumnNamed(table, named);
  if (!named.empty() && column == nullptr) return;
  if (!WordsFree(road, start, end, kBlankOwnWords)) return;
  Choices& choices = road.out.choices;
  if (choices.measures.size() != 1) return;
  DropGroupingsSaidIn(road, start, end);
  const Measure& measure = choices.measures.front();
  const bool counts_rows = measure.column == "*" && measure.agg == "count";
  if (choices.groupings.empty() && LeavesBlanksOut(measure) &&
      (column == nullptr || column->name == measure.column)) {
    // The counted column said again is the one counted, not a second one.
    if (column != nullptr) road.column_named_twice = false;
    TakeBlankWords(road, start, end, "leaves out the empty cells, as the figure does");
    return;
  }
  const VColumn* grouped =
      choices.groupings.size() == 1 ? table.Column(choices.groupings.front().column) : nullptr;
  if (grouped != nullptr && (column == nullptr || column == grouped) &&
      (counts_rows || LeavesBlanksOut(measure))) {
    KeepFilled(road, *grouped);
    TakeBlankWords(road, start, end,
                   StrCat("keeps the rows whose ", grouped->name, " is filled in"));
    return;
  }
  if (choices.groupings.empty() && counts_rows && column != nullptr) {
    KeepFilled(road, *column);
    TakeBlankWords(road, start, end,
                   StrCat("keeps the rows whose ", column->name, " is filled in"));
  }
}

// "the median unsaturation of the groups that have an unsaturation value", "the average rating,
// counting only those with a figure": the figure's own column filled in, which the figure keeps
// to already.
void ReadFilledFigure(Road& road, const VTable& table) {
  static const RE2 kFilled(
      R"(\s*,?\s*((?:that|which|who)\s+(?:have|has|had)|(?:counting\s+)?only\s+(?:those|the\s+ones|the\s+[a-z]+|[a-z]+)\s+(?:with|that\s+have|having))\s+an?\s+([a-z][a-z ]*?)(?:\s+(?:value|figure|entry|reading|given|listed|recorded))?\s*[?.!]?\s*$)");
  static constexpr std::string_view kFigureWords[] = {"value", "figure", "entry", "reading"};
  Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !LeavesBlanksOut(choices.measures.front())) return;
  re2::StringPiece opener, name;
  if (!RE2::PartialMatch(road.lowered, kFilled, &opener, &name)) return;
  const std::string_view said(name.data(), name.size());
  const Measure& measure = choices.measures.front();
  const bool figure_word =
      std::find(std::begin(kFigureWords), std::end(kFigureWords), said) != std::end(kFigureWords);
  const VColumn* column = figure_word ? table.Column(measure.column) : ColumnNamed(table, said);
  const size_t start = road.OffsetOf(opener);
  const size_t end = road.lowered.find_last_not_of(" \t?.!") + 1;
  if (column == nullptr || column->name != measure.column ||
      !WordsFree(road, start, end, kFilledOwnWords)) {
    return;
  }
  // The figure's column said again is the one the figure reads, not a second one.
  road.column_named_twice = false;
  TakeBlankWords(road, start, end, "leaves out the empty cells, as the figure does");
}

}  // namespace

std::string_view BlankWordsPattern() { return kBlankWords; }

std::string BlankWordsColumn(std::string_view blank) {
  static const RE2 kNo(
      R"(\bno\s+([a-z][a-z ]*?)(?:\s+(?:given|listed|recorded|set|entered|filled\s+in))?\s*\)?\s*$)");
  re2::StringPiece said;
  if (!RE2::PartialMatch(blank, kNo, &said)) return "";
  return std::string(said.data(), said.size());
}

bool NamesColumn(std::string_view said, const VColumn& column) {
  const std::string words = Words(column.name);
  const std::string named = Singular(said);
  // "operator" for operator_name: the thing named, not its kind of label.
  for (const std::string_view label : {" name", " code", " id"}) {
    if (words.ends_with(label) && words.substr(0, words.size() - label.size()) == named) {
      return true;
    }
  }
  return named == Singular(words) ||
         (!column.chat.empty() && named == Singular(Lower(column.chat)));
}

// The visible column `said` names; null when none or several do.
const VColumn* ColumnNamed(const VTable& table, std::string_view said) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || !NamesColumn(said, column)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

void ReadBlanksLeftOut(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadBlankWordsAtEnd(road, *table);
  ReadFilledFigure(road, *table);
}

void ReadEmptyCells(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadNotYetDone(road, *table);
  ReadNoneOfColumn(road, *table, NoColumnSaid(), "is_null");
  ReadNoneOfColumn(road, *table, ColumnHadSaid(), "not_null");
}

}  // namespace ks::answer::internal
