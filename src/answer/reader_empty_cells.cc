// Empty cells said in words: "orders that have not been shipped yet" over a ShippedDate, "how many
// customers have no fax number" over Fax. The rows kept are those whose cell of the column named
// is empty; "how many suppliers have a fax number" keeps those whose cell is filled in. Only a
// count or a list of the rows is read so, and only where the word said is the column's own name.
// Blank cells left out in words ("not counting blanks", "that have an unsaturation value") say
// what a count of different values, an average or an extreme does already; beside a grouping or
// a count of the rows they keep the rows whose cell is filled in. None of a counted thing ("have
// not won a single title" over Titles) keeps the rows whose count is 0.
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/heading_asides.h"
#include "answer/reader_combination_counts.h"
#include "answer/reader_road.h"
#include "answer/reader_win_terms.h"
#include "answer/unit_names.h"
#include "answer/unit_words.h"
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
    R"((?:[a-z]+\s+)?(?:(?:with|that\s+have|having)\s+no\s+[a-z][a-z ]*?|without\s+(?:one|an?\s+[a-z][a-z ]*?)))"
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
const RE2& NothingPattern() {
  static const RE2 kNothing(R"(^\s*(?:n/?a|null|none|nil|nan|unknown|-+|—+|–+|\?)\s*$)");
  return kNothing;
}

bool WritesNothingAsWord(const VColumn& column) {
  return SamplesMatch(column, NothingPattern(), false);
}

// True when the column's samples are yes and no (or true and false): "have a loan" there names a
// value, which the word conditions read.
bool SaysYesOrNo(const VColumn& column) {
  static const RE2 kYesNo(R"(^\s*(?:y|n|yes|no|true|false|t|f)\s*$)");
  return SamplesMatch(column, kYesNo, true);
}

// The column a "which" question lists when it names it and then the column whose cells are said
// empty or filled ("which title did not have an album", "what teams have no coach"): the reading
// groups by the two, the listed one first, with nothing counted or ranked; null otherwise.
const VColumn* ListedBesideEmptyColumn(const Road& road, const VTable& table,
                                       const VColumn& column) {
  static const RE2 kWhich(R"(^\s*(?:which|what)\s)");
  const Choices& choices = road.out.choices;
  // "name a film with no role" asks for any one of them, which a list of all does not say.
  if (!RE2::PartialMatch(road.lowered, kWhich) || road.any_one_asked || !choices.measures.empty() ||
      choices.groupings.size() != 2 || choices.groupings.back().column != column.name ||
      !choices.columns.empty() || choices.top || choices.compare || choices.period ||
      road.out.wants_rank || road.out.wants_share || road.out.wants_change ||
      (!choices.output.empty() && choices.output != "ranking")) {
    return nullptr;
  }
  const Grouping& listed = choices.groupings.front();
  const VColumn* shown = table.Column(listed.column);
  const auto listed_at = road.out.group_at.find(listed.column);
  const auto column_at = road.out.group_at.find(column.name);
  const bool kept = std::any_of(choices.filters.begin(), choices.filters.end(),
                                [&](const Filter& filter) { return filter.column == column.name; });
  if (shown == nullptr || shown == &column || !listed.grain.empty() || shown->kind != "text" ||
      shown->personal || kept || listed_at == road.out.group_at.end() ||
      column_at == road.out.group_at.end() || listed_at->second >= column_at->second) {
    return nullptr;
  }
  return shown;
}

// Keeps the rows `filter` keeps, said in [start, end) of the column, whose cells `kept` says.
void KeepRows(Road& road, const VColumn& column, size_t start, size_t end, Filter filter,
              std::string_view kept) {
  Choices& choices = road.out.choices;
  road.Take(start, end);
  choices.groupings.clear();
  road.out.group_at.erase(column.name);
  road.out.wants_rank = false;
  if (!choices.measures.empty()) {
    choices.output = "number";
    choices.output_from = "user";
  }
  choices.filters.push_back(std::move(filter));
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” keeps the rows whose ", column.name, kept));
}

// Keeps the rows whose cell of the column is empty (`op` "is_null") or filled ("not_null").
void KeepEmpty(Road& road, const VColumn& column, size_t start, size_t end,
               std::string_view op = "is_null") {
  KeepRows(road, column, start, end,
           Filter{.column = column.name, .op = std::string(op), .from = "user"},
           op == "is_null" ? " is empty" : " is filled in");
}

// Shows the cells of `listed` for the rows kept, as a list.
void ListCells(Road& road, const VColumn& listed) {
  Choices& choices = road.out.choices;
  choices.columns = {listed.name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat(listed.name, " is shown for the rows kept"));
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

// The one text or date column whose name opens with the stem of `done`, a verb in the past
// ("assigned" for Assignee or Assigned To, "paid" for Paid Date, "shipped" for Ship Date); null
// when none or several do.
const VColumn* ColumnOfDoneVerb(const VTable& table, std::string_view done) {
  std::string stem(done);
  if (stem.ends_with("ed")) stem.resize(stem.size() - 2);
  // "shipped": the doubled consonant is the stem's once.
  if (stem.size() > 3 && stem[stem.size() - 1] == stem[stem.size() - 2]) stem.pop_back();
  if (stem.size() < 3) return nullptr;
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.personal || (column.kind != "text" && column.kind != "date")) {
      return false;
    }
    const std::string words = Words(column.name);
    const std::string_view first = std::string_view(words).substr(0, words.find(' '));
    return first == done || first.starts_with(stem);
  });
}

// "how many tasks are unassigned", "the total amount of unpaid invoices": a verb in the past
// undone names the column its event fills in, and the rows kept are those whose cell is empty.
// Said last, or before the rows' noun read already; whatever is counted or added up of the rows
// kept, so long as it is not that column and nothing is grouped or ranked.
void ReadUndoneWord(Road& road, const VTable& table) {
  static const RE2 kUndone(R"(\b(un([a-z]{2,}(?:ed|id)))(\s+[a-z]+)?\s*(?:[?.!]\s*)?$)");
  re2::StringPiece said, done, noun;
  if (!RE2::PartialMatch(road.lowered, kUndone, &said, &done, &noun)) return;
  const VColumn* column = ColumnOfDoneVerb(table, std::string_view(done.data(), done.size()));
  const size_t start = road.OffsetOf(said);
  if (column == nullptr || WritesNothingAsWord(*column) || !road.Free(start, start + said.size()) ||
      (!noun.empty() && road.Free(noun)) || road.out.choices.period) {
    return;
  }
  const Choices& choices = road.out.choices;
  const bool figures_of_others =
      !choices.measures.empty() &&
      std::none_of(choices.measures.begin(), choices.measures.end(),
                   [&](const Measure& measure) { return measure.column == column->name; }) &&
      choices.groupings.empty() && !choices.top && !choices.compare &&
      std::none_of(choices.filters.begin(), choices.filters.end(),
                   [&](const Filter& filter) { return filter.column == column->name; });
  if (!figures_of_others && !CountsOrListsRows(choices, *column, false)) return;
  KeepEmpty(road, *column, start, start + said.size());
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
      R"(\b((?:have|has|had|with|belongs?\s+to|belonged\s+to)\s+an?)\s+([a-z]+(?:\s+[a-z]+){0,2}?))"
      R"((\s+(?:number|address|code|date))?)"
      R"(((?:\s+(?:listed|recorded|given|entered|filled\s+in|on\s+file))?)"
      R"((?:\s*\(\s*(?:non-?blank|not\s+blank|non-?empty|not\s+empty|filled(?:\s+in)?)\s*\))?))"
      R"(\s*[?.!]?\s*$)");
  return kHas;
}

// "have a blank code field", "with an empty email": the column named after the word that says
// its cell is empty. A noun of the cell itself ("field", "value") may close it.
const RE2& BlankColumnSaid() {
  static const RE2 kBlank(
      R"(\b((?:have|has|had|with)\s+(?:an?\s+|the\s+)?(?:blank|empty|missing))\s+)"
      R"(([a-z]+(?:\s+[a-z]+){0,2}?)(\s+(?:numbers?|address(?:es)?|codes?|dates?))?)"
      R"(((?:\s+(?:fields?|columns?|values?|cells?|entry|entries))?))"
      R"((?:\s*[?.!,)]|\s*$|\s+and\b))");
  return kBlank;
}

// "whose code field is blank", "where the email is empty", "have the notes field blank": the
// column named before the words saying its cell is empty.
const RE2& ColumnSaidBlank() {
  static const RE2 kBlank(
      R"(\b((?:where|whose|with|have|has|had)\s+(?:the\s+|its\s+|their\s+)?))"
      R"(([a-z]+(?:\s+[a-z]+){0,2}?)(\s+(?:numbers?|address(?:es)?|codes?|dates?))?)"
      R"(((?:\s+(?:fields?|columns?|values?|cells?|entry|entries))?)"
      R"((?:\s+(?:is|are|was|were|left))?\s+)"
      R"((?:left\s+)?(?:blank|empty|missing))(?:\s*[?.!,)]|\s*$))");
  return kBlank;
}

// The one date column with a word of its name that is `verb` in the past ("restock date" for
// Last Restocked, "ship date" for Shipped On); null when none or several are.
const VColumn* DateOfEventVerb(const VTable& table, std::string_view verb) {
  if (verb.size() < 3 || verb.find(' ') != std::string_view::npos) return nullptr;
  const std::string forms[] = {StrCat(verb, "ed"), StrCat(verb, "d"),
                               StrCat(verb, verb.substr(verb.size() - 1), "ed")};
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.kind != "date") return false;
    for (const absl::string_view word : absl::StrSplit(Words(column.name), ' ')) {
      if (std::find(std::begin(forms), std::end(forms), std::string(word)) != std::end(forms)) {
        return true;
      }
    }
    return false;
  });
}

// The text column (or, with `figures_too`, the text or number column) called `said`, or
// `said` and the kind noun after it ("phone number" over phone_number, "iata code" over
// iata_code), or else the one such column whose name ends in the word said ("damage" for
// "Effect Amount of damage": the words before it say what of the damage the cells tell); null
// when none is. `with_kind` tells which.
const VColumn* TextColumnCalled(const VTable& table, std::string_view said, std::string_view kind,
                                bool& with_kind, bool figures_too = false) {
  const std::string whole = kind.empty() ? "" : StrCat(said, " ", Singular(TrimSpace(kind)));
  const VColumn* column = nullptr;
  // "airport code" for iata_airport_code: the one column whose name ends in the words said.
  const VColumn* ending = nullptr;
  size_t endings = 0;
  const VColumn* last_word = nullptr;
  size_t last_words = 0;
  for (const VColumn& candidate : table.Columns()) {
    if (candidate.hidden || (candidate.kind != "text" && candidate.kind != "date" &&
                             !(figures_too && candidate.kind == "number"))) {
      continue;
    }
    const std::string words = Words(candidate.name);
    // "airbags" for AirBags: a name of two words typed run together.
    const size_t space = words.find(' ');
    const bool run_together = space != std::string::npos &&
                              words.find(' ', space + 1) == std::string::npos &&
                              said == StrCat(words.substr(0, space), words.substr(space + 1));
    if (words == said || run_together || (!whole.empty() && words == whole)) {
      column = &candidate;
      with_kind = words == whole;
    } else if (!whole.empty() && words.ends_with(StrCat(" ", whole))) {
      ending = &candidate;
      ++endings;
    } else if (whole.empty() && words.ends_with(StrCat(" ", said))) {
      last_word = &candidate;
      ++last_words;
    }
  }
  if (column == nullptr && endings == 1) {
    column = ending;
    with_kind = true;
  }
  if (column == nullptr && endings == 0 && last_words == 1) column = last_word;
  if (column == nullptr && !whole.empty() && whole.ends_with(" date")) {
    column = DateOfEventVerb(table, said);
    with_kind = column != nullptr;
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
// negation ("do not have a fax number"), empty. Only words that say the cell is blank
// (`blank_said`) read a figure's cells or a yes or no column so: "no diabetes" over a column of
// yes and no is its no, not its blanks.
void ReadNoneOfColumn(Road& road, const VTable& table, const RE2& said_pattern, std::string_view op,
                      bool blank_said = false) {
  re2::StringPiece rest(road.lowered), word, name, kind, after;
  while (RE2::FindAndConsume(&rest, said_pattern, &word, &name, &kind, &after)) {
    bool with_kind = false;
    const VColumn* column =
        TextColumnCalled(table, std::string_view(name.data(), name.size()),
                         std::string_view(kind.data(), kind.size()), with_kind, blank_said);
    size_t start = road.OffsetOf(word);
    // "not counting members with no email" leaves those rows out; ReadBlanksLeftOut reads it.
    if (const auto blank = BlankWordsAtEnd(road); blank && blank->first <= start) continue;
    const size_t named_end =
        kind.empty() ? road.OffsetOf(name) + name.size() : road.OffsetOf(kind) + kind.size();
    // "listed (blank)" after the column says the same again (a count may have taken "listed").
    const size_t end = after.empty() ? named_end : road.OffsetOf(after) + after.size();
    if (column == nullptr || WritesNothingAsWord(*column) ||
        (!blank_said && SaysYesOrNo(*column)) || !road.Free(start, start + word.size())) {
      continue;
    }
    // "belong to a sector" may mean some one sector; "do not belong to an album" says none.
    if (word.starts_with("belong") && !NegationBefore(road, start)) continue;
    const Choices& choices = road.out.choices;
    const bool grouped = !choices.groupings.empty();
    const VColumn* listed = ListedBesideEmptyColumn(road, table, *column);
    if (listed == nullptr && !CountsOrListsRows(choices, *column, grouped)) continue;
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
    if (listed != nullptr) ListCells(road, *listed);
    return;
  }
}

// The column's sampled cells that write "nothing" as a mark of none: "None" beside a kind of
// thing ("None" beside "Driver only"), or a dash ("—" in an Album column for a single on no
// album). "N/A", "unknown" or "?" say the cell was not known, not that the row has none: empty
// where any such cell stands, and where the column's cells are known not all sampled.
std::vector<std::string> NoneCellsOf(const VColumn& column) {
  static const RE2 kNone(R"(^\s*(?:none|-+|—+|–+)\s*$)");
  if (column.distinct >= 0 && static_cast<int64_t>(column.samples.size()) < column.distinct) {
    return {};
  }
  std::vector<std::string> found;
  for (const std::string& cell : column.samples) {
    const std::string lowered = Lower(cell);
    if (!RE2::FullMatch(lowered, NothingPattern())) continue;
    if (!RE2::FullMatch(lowered, kNone)) return {};
    found.push_back(cell);
  }
  return found;
}

// "cars with no airbags" over an AirBags column holding "None", "which single does not belong to
// an album" over an Album column holding "—": where the column writes its nothing as a mark,
// "no" (or, with `negated`, "do not have") keeps the rows whose cell says so, as an empty cell
// is kept where it does not. Only a count or a list of the rows is read so, and only where no
// cell of the column is empty. "No" after a negation says it twice and is never read.
void ReadNothingWordOfColumn(Road& road, const VTable& table, const RE2& said_pattern,
                             bool negated) {
  re2::StringPiece rest(road.lowered), word, name, kind, after;
  while (RE2::FindAndConsume(&rest, said_pattern, &word, &name, &kind, &after)) {
    bool with_kind = false;
    const VColumn* column = TextColumnCalled(table, std::string_view(name.data(), name.size()),
                                             std::string_view(kind.data(), kind.size()), with_kind);
    size_t start = road.OffsetOf(word);
    // Empty cells beside "None" may be rows that have none too: which ones are meant is open.
    if (column == nullptr || column->personal || column->filled != table.rows ||
        !WritesNothingAsWord(*column) || !road.Free(start, start + word.size())) {
      continue;
    }
    if (const auto blank = BlankWordsAtEnd(road); blank && blank->first <= start) continue;
    const std::optional<size_t> negation = NegationBefore(road, start);
    if (negation && !negated) return;
    if (negated && (!negation || !road.Free(*negation, start))) continue;
    const VColumn* listed = ListedBesideEmptyColumn(road, table, *column);
    if (listed == nullptr &&
        !CountsOrListsRows(road.out.choices, *column, !road.out.choices.groupings.empty())) {
      continue;
    }
    const size_t named_end =
        kind.empty() ? road.OffsetOf(name) + name.size() : road.OffsetOf(kind) + kind.size();
    if (!with_kind && !kind.empty() && !road.Free(road.OffsetOf(kind), named_end)) continue;
    const std::vector<std::string> nothing = NoneCellsOf(*column);
    if (nothing.empty()) return;
    if (negation) start = *negation;
    const size_t end = after.empty() ? named_end : road.OffsetOf(after) + after.size();
    Filter filter{.column = column->name, .op = nothing.size() == 1 ? "=" : "in", .from = "user"};
    for (const std::string& cell : nothing) filter.values.emplace_back(cell);
    KeepRows(road, *column, start, end, std::move(filter),
             StrCat(nothing.size() == 1 ? " is " : " is one of ", absl::StrJoin(nothing, ", ")));
    if (listed != nullptr) ListCells(road, *listed);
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
constexpr std::string_view kFilledOwnWords[] = {
    "that",      "which",  "who",    "have",   "has",    "had",     "with",    "counting", "only",
    "those",     "having", "a",      "an",     "report", "reports", "give",    "gives",    "giving",
    "reporting", "among",  "across", "over",   "of",     "for",     "list",    "lists",    "one",
    "including", "taking", "state",  "states", "show",   "shows",   "stating", "showing"};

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

// Where the question ends but for a unit read already at its close ("..., in km"): the words
// of a figure's blanks stand before it.
size_t EndBeforeUnitRead(const Road& road) {
  static const RE2 kUnit(R"((,?\s*\(?\s*\b(?:in|as)\s+[^,()?!.]*\)?)\s*[?.!]*\s*$)");
  re2::StringPiece unit;
  if (!RE2::PartialMatch(road.lowered, kUnit, &unit)) return road.lowered.size();
  const size_t start = road.OffsetOf(unit);
  for (size_t at = start; at < start + unit.size(); ++at) {
    const char c = road.lowered[at];
    if (c != ' ' && c != ',' && c != '(' && c != ')' && road.Free(at, at + 1)) {
      return road.lowered.size();
    }
  }
  return start;
}

// True when the reading's one grouping is `column`, read from words in [start, end).
bool GroupedOnlyIn(const Road& road, const VColumn& column, size_t start, size_t end) {
  const Choices& choices = road.out.choices;
  const auto at = road.out.group_at.find(column.name);
  return choices.groupings.size() == 1 && choices.groupings.front().column == column.name &&
         !choices.top && at != road.out.group_at.end() && at->second >= start && at->second < end;
}

// True when every word of `said` stands in the question's own term for the figure `column` ("a
// price" after "the average input price per million tokens"): the words name that figure again.
bool SaidInFigureTerm(const Road& road, const std::string& column, std::string_view said) {
  const std::vector<std::string_view> words = SplitOnBlanks(said);
  if (words.empty()) return false;
  return std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
    if (figure.column != column || figure.end > road.lowered.size()) return false;
    const std::vector<std::string_view> term = SplitOnBlanks(
        std::string_view(road.lowered).substr(figure.start, figure.end - figure.start));
    return std::all_of(words.begin(), words.end(), [&](std::string_view word) {
      return std::find(term.begin(), term.end(), word) != term.end();
    });
  });
}

// True when `noun` says the rows: a word for any of them, a word of the table's name, or a term
// read as the table's rows.
bool RowsNoun(const Road& road, const VTable& table, re2::StringPiece noun) {
  static constexpr std::string_view kAnyRows[] = {"those",   "ones",    "rows",
                                                  "entries", "records", "items"};
  const std::string_view word(noun.data(), noun.size());
  if (std::find(std::begin(kAnyRows), std::end(kAnyRows), word) != std::end(kAnyRows)) return true;
  const std::vector<std::string> name = TableNameWords(table);
  const std::string singular = Singular(word);
  if (std::any_of(name.begin(), name.end(),
                  [&](const std::string& part) { return Singular(part) == singular; })) {
    return true;
  }
  const size_t at = road.OffsetOf(noun);
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& span) {
    return span.first <= at && at + noun.size() <= span.second;
  });
}

// "the median unsaturation of the groups that have an unsaturation value", "the average rating,
// counting only those with a figure", "(cars with a figure)", "across the entries that report
// one": the figure's own column filled in, which the figure keeps to already.
void ReadFilledFigure(Road& road, const VTable& table) {
  static const RE2 kFilled(
      R"(\s*,?\s*\(?\s*()"
      R"(((?:(?:counting|including|taking)\s+)?(?:only\s+)?(?:(?:among|across|over|of|for)\s+)?))"
      R"((?:(?:the\s+)?([a-z]+)\s+)?)"
      R"(((?:that|which|who)\s+(?:have|has|had|report|reports|give|gives|list|lists|state|states|show|shows)|)"
      R"(with|having|giving|reporting|stating|showing))"
      R"(\s+(?:an?\s+([a-z][a-z ]*?)(?:\s+(?:value|figure|entry|reading))?|(one)))"
      R"((?:\s+(?:given|listed|recorded|reported))?))"
      R"(\s*\)?\s*[?.!]?\s*$)");
  static constexpr std::string_view kFigureWords[] = {"value", "figure", "entry", "reading"};
  Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !LeavesBlanksOut(choices.measures.front())) return;
  re2::StringPiece opener, prefix, noun, verb, name, one;
  const re2::StringPiece said_part(road.lowered.data(), EndBeforeUnitRead(road));
  if (!RE2::PartialMatch(said_part, kFilled, &opener, &prefix, &noun, &verb, &name, &one)) {
    return;
  }
  const std::string_view said(name.data(), name.size());
  const Measure& measure = choices.measures.front();
  const bool figure_word =
      !one.empty() ||
      std::find(std::begin(kFigureWords), std::end(kFigureWords), said) != std::end(kFigureWords);
  const VColumn* column = figure_word || SaidInFigureTerm(road, measure.column, said)
                              ? table.Column(measure.column)
                              : ColumnNamed(table, said);
  // The rows' noun said before the verb ("companies that have one") may be a value's word
  // another reading takes; the words are taken from the verb then.
  const bool own_noun = noun.empty() || RowsNoun(road, table, noun);
  if (!own_noun && opener.data() != noun.data()) return;
  const size_t start = own_noun ? road.OffsetOf(opener) : road.OffsetOf(verb);
  size_t end = said_part.size();
  while (end > start && (said_part[end - 1] == ' ' || said_part[end - 1] == '?' ||
                         said_part[end - 1] == '.' || said_part[end - 1] == '!')) {
    --end;
  }
  // The rows' noun may be one of the verb's own words ("reports that state one"), read already.
  const size_t verb_at = road.OffsetOf(verb);
  const size_t noun_at = noun.empty() ? verb_at : road.OffsetOf(noun);
  if (column == nullptr || !WordsFree(road, start, std::max(start, noun_at), kFilledOwnWords) ||
      !WordsFree(road, std::max(start, verb_at), end, kFilledOwnWords)) {
    return;
  }
  // Another figure named there ("the average flipper length of penguins with a body mass") was
  // read as a grouping; its filled-in rows are those the figure is over.
  const bool other = column->name != measure.column;
  if (other && !GroupedOnlyIn(road, *column, start, end)) return;
  // "(cars with a figure)": the bracket opened before the words closes with them.
  const size_t open = road.lowered.find_last_not_of(" \t", start == 0 ? 0 : start - 1);
  if (said_part[end - 1] == ')' && (open == std::string::npos || road.lowered[open] != '(')) {
    return;
  }
  const size_t from = said_part[end - 1] == ')' ? open : start;
  if (other) {
    DropGroupingsSaidIn(road, start, end);
    KeepFilled(road, *column);
    TakeBlankWords(road, from, end, StrCat("keeps the rows whose ", column->name, " is filled in"));
    return;
  }
  // The figure's column said again is the one the figure reads, not a second one.
  road.column_named_twice = false;
  TakeBlankWords(road, from, end, "leaves out the empty cells, as the figure does");
}

// The figure a count's question names after "have a" ("how many penguins have a body mass
// listed", "how many cars have a value for horsepower"); null when the reading is no figure
// added up or averaged, ungrouped, or the figure is named some other way. `start` is where the
// verb begins, `said_end` where a figure word after the name ends, `end` where the words of the
// figure's cell end.
// True when the rows of `table` are days told by number columns ("Month" 5, "Day" 1) with no
// date column: "how many days" counts its rows.
bool RowsAreNumberedDays(const VTable& table) {
  if (!table.DateColumns().empty()) return false;
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden && column.kind == "number" && column.words == "day";
  });
}

const Road::Figure* FigureHadByRows(const Road& road, const VTable& table, size_t& start,
                                    size_t& said_end, size_t& end) {
  static const RE2 kAsked(R"(^\s*(?:how\s+many|count\s+(?:the|all)?)\b)");
  // "How many dates have a USEU value": the dates are what is counted, which CountDatesAsked
  // reads; where the rows are days numbered without a date, the days are the rows.
  static const RE2 kDatesAsked(R"(^\s*how\s+many\s+(?:dates|days)\b)");
  static const RE2 kBefore(
      R"(\b((?:(?:have|has|had|report|reports|give|gives|list|lists)\s+(?:an?|any)|)"
      R"((?:have|has|had|with)\s+no|with\s+an?|without\s+an?|lacking\s+an?|missing\s+an?|)"
      R"((?:have|has|had|with)\s+(?:an?\s+|the\s+)?(?:blank|empty)|)"
      R"((?:where|whose)\s+(?:the\s+|its\s+|their\s+)?)\s*)"
      R"((?:(?:value|figure|number|entry)\s+for\s+(?:the\s+|their\s+|its\s+)?)?)$)");
  // "whose price is blank", "where the price is given": the state of the cell said after it.
  static const RE2 kAfter(
      R"(^(\s+(?:value|figure|entry|reading|field|cell)s?)?)"
      R"((\s+(?:(?:is|are|was|were)\s+)?(?:listed|recorded|given|entered|filled\s+in|on\s+file|)"
      R"(reported|shown|(?:left\s+)?(?:blank|empty|missing)))?)"
      R"((\s*\(\s*(?:non-?blank|not\s+blank|non-?empty|not\s+empty|filled(?:\s+in)?)\s*\))?)"
      R"((?:\s+at\s+all)?\s*[?.!]*\s*$)");
  const Choices& choices = road.out.choices;
  if (!RE2::PartialMatch(road.lowered, kAsked) ||
      (RE2::PartialMatch(road.lowered, kDatesAsked) && !RowsAreNumberedDays(table)) ||
      choices.measures.size() != 1 || !choices.groupings.empty() || choices.top ||
      choices.compare) {
    return nullptr;
  }
  const Measure& measure = choices.measures.front();
  if (measure.agg == "count" || measure.agg == "count_distinct" || measure.column == "*") {
    return nullptr;
  }
  for (const Road::Figure& figure : road.figures) {
    if (figure.column != measure.column || figure.end > road.lowered.size()) continue;
    re2::StringPiece verb;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), figure.start), kBefore, &verb)) {
      continue;
    }
    re2::StringPiece figure_word;
    if (!RE2::FullMatch(re2::StringPiece(road.lowered).substr(figure.end), kAfter, &figure_word)) {
      continue;
    }
    start = road.OffsetOf(verb);
    // "did not have no discount" says it twice, which no reading takes surely; "do not have a"
    // is left for the readings of a negation.
    if (NegationBefore(road, start)) return nullptr;
    // "value" or "figure" after the name may have been read with it already.
    said_end = figure.end + figure_word.size();
    end = road.lowered.find_last_not_of(" \t?.!") + 1;
    return &figure;
  }
  return nullptr;
}

// "How many penguins have a body mass listed", "how many movies have a figure for US DVD sales",
// "how many cars have no horsepower figure", "have a blank price field": the rows whose cell of the
// figure is filled in (or empty) are counted; adding the figure up would answer another question.
void ReadCountOfFigureHad(Road& road, const VTable& table) {
  static const RE2 kNegated(R"(\b(?:no|without|lacking|missing|blank|empty)\s)");
  size_t start = 0;
  size_t said_end = 0;
  size_t end = 0;
  const Road::Figure* figure = FigureHadByRows(road, table, start, said_end, end);
  if (figure == nullptr) return;
  const VColumn* column = table.Column(figure->column);
  if (column == nullptr || !road.Free(start, figure->start) || !road.Free(said_end, end)) {
    return;
  }
  static const RE2 kSaidBlank(R"(\b(?:blank|empty|missing)\b)");
  const bool negated =
      RE2::PartialMatch(re2::StringPiece(road.lowered.data() + start, figure->start - start),
                        kNegated) ||
      RE2::PartialMatch(re2::StringPiece(road.lowered.data() + figure->end, end - figure->end),
                        kSaidBlank);
  const std::string name = column->name;
  // Over a table of tallies "no controls" is a tally of 0: each row of it has a figure.
  const std::vector<const VColumn*> tallies = CombinationCountColumns(table);
  const bool tally = std::find(tallies.begin(), tallies.end(), column) != tallies.end();
  if (tally && !negated) return;
  Choices& choices = road.out.choices;
  choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  std::erase_if(road.measure_at, [&](const auto& entry) { return entry.first == name; });
  choices.output = "number";
  choices.output_from = "user";
  if (tally) {
    choices.filters.push_back(Filter{.column = name, .op = "=", .values = {0}, .from = "user"});
  } else {
    choices.filters.push_back(
        Filter{.column = name, .op = negated ? "is_null" : "not_null", .from = "user"});
  }
  road.Take(start, figure->start);
  road.Take(figure->end, end);
  road.out.hints.push_back(tally ? StrCat("the rows whose ", name, " is 0 are counted")
                                 : StrCat("the rows whose ", name,
                                          negated ? " is empty" : " is filled in", " are counted"));
}

// The words that say none of a counted thing at the close of a question: "have not won a single
// title", "never scored a goal", "did not win any medals", "did not score points", "have won no
// titles", "have no wins", "had no cases at all". The second group is the thing's noun; the
// third "at all" after it, which says only that none means none.
const RE2& NoneOfThingSaid() {
  static const RE2 kNone(
      R"(\b((?:(?:(?:have|has|had|did|do|does)\s+(?:not|never)|(?:have|has|had|did|do|does)n['’]?t|)"
      R"(never)\s+[a-z]+(?:\s+(?:a\s+single|any|a|an|one|even\s+one))?|)"
      R"((?:have|has|had)\s+(?:[a-z]+\s+)?no)\s+([a-z]+))(\s+at\s+all)?\s*[?.!]?\s*$)");
  return kNone;
}

// The cells of a text column of counts that a footnote mark follows here and there ("8²", "3*")
// that count none ("0", "0*"); nullopt unless every cell was sampled and each is such a count.
std::optional<std::vector<std::string>> ZeroCellsOfCountText(const VColumn& column) {
  static const RE2 kCount(R"(^\s*(\d+)\s*(?:[*†‡§¹²³⁴⁵⁶⁷⁸⁹⁰]|\[[^\]]{1,8}\])*\s*$)");
  if (column.kind != "text" || column.distinct <= 0 ||
      static_cast<int64_t>(column.samples.size()) != column.distinct) {
    return std::nullopt;
  }
  std::vector<std::string> zero;
  for (const std::string& cell : column.samples) {
    std::string digits;
    if (!RE2::FullMatch(cell, kCount, &digits)) return std::nullopt;
    if (digits.find_first_not_of('0') == std::string::npos) zero.push_back(cell);
  }
  return zero;
}

// The number column a counted thing's noun names ("titles" or "title" for Titles), or a text
// column of such counts (ZeroCellsOfCountText); null when none or several do, or the column is
// no count of things.
const VColumn* CountColumnOfNoun(const VTable& table, std::string_view noun) {
  const std::string singular = Singular(noun);
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    const bool counts =
        column.kind == "number" || (column.kind == "text" && ZeroCellsOfCountText(column));
    if (column.hidden || !counts || column.role == "id") return false;
    const std::string words = Words(column.name);
    if (words.find(' ') != std::string::npos || Singular(words) != singular ||
        Singular(words) == words) {
      return false;
    }
    return true;
  });
}

// True when the noun names the games a count of wins counts ("race", "matches", "bouts").
bool GamesNoun(std::string_view noun) {
  static constexpr std::string_view kGames[] = {"game",  "match", "race",  "contest", "bout",
                                                "fight", "event", "round", "heat",    "fixture"};
  const std::string singular = Singular(noun);
  return std::find(std::begin(kGames), std::end(kGames), singular) != std::end(kGames);
}

// How a game came out, as a verb says it ("won", "lose", "drew") and a column's head counts it
// ("Wins", "L", "Drawn"). A lone letter heads such a count only beside a count of wins.
enum class Outcome { kWin, kLoss, kDraw };

const RE2& VerbsOf(Outcome outcome) {
  static const RE2 kWin(R"(^(?:win|wins|won)$)");
  static const RE2 kLoss(R"(^(?:lose|loses|lost)$)");
  static const RE2 kDraw(R"(^(?:draw|draws|drew|drawn|tie|ties|tied)$)");
  return outcome == Outcome::kWin ? kWin : outcome == Outcome::kLoss ? kLoss : kDraw;
}

const RE2& HeadsOf(Outcome outcome) {
  static const RE2 kLoss(R"(^(?:l|lost|losses|loss)$)");
  static const RE2 kDraw(R"(^(?:d|t|drawn|draws|drew|ties|tied)$)");
  return outcome == Outcome::kLoss ? kLoss : kDraw;
}

// The verb of the words of none ("lose" of "did not lose a"); empty where none is said ("had no
// games").
std::string VerbOfNone(re2::StringPiece said) {
  static const RE2 kVerb(
      R"(^(?:(?:(?:have|has|had|did|do|does)\s+(?:not|never)|(?:have|has|had|did|do|does)n['’]?t|)"
      R"(never)\s+([a-z]+)|(?:have|has|had)\s+([a-z]+)\s+no\b))");
  std::string verb, before_no;
  RE2::PartialMatch(said, kVerb, &verb, &before_no);
  return verb.empty() ? before_no : verb;
}

std::optional<Outcome> OutcomeOfVerb(std::string_view verb) {
  for (const Outcome outcome : {Outcome::kWin, Outcome::kLoss, Outcome::kDraw}) {
    if (!verb.empty() && RE2::FullMatch(verb, VerbsOf(outcome))) return outcome;
  }
  return std::nullopt;
}

// The one number column of the table that counts games come out so; null when none or several.
const VColumn* OutcomeCountColumn(const VTable& table, Outcome outcome) {
  if (outcome == Outcome::kWin) return WinCountColumn(table);
  const bool beside_wins = WinCountColumn(table) != nullptr;
  const VColumn* found = nullptr;
  for (size_t index = 0; index < table.Columns().size(); ++index) {
    const VColumn& column = table.Columns()[index];
    if (column.hidden || column.personal || column.kind != "number") continue;
    std::string head = AsideFreeName(table, index);
    if (head.empty()) head = column.words;
    if (!RE2::FullMatch(head, HeadsOf(outcome)) || (head.size() == 1 && !beside_wins)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// True when the verb says the games were taken part in ("have not played a game"), which a
// count of the games counts; no verb ("had no games") says as much.
bool PlayingVerb(std::string_view verb) {
  static const RE2 kPlaying(
      R"(^(?:|play|plays|played|start|starts|started|run|runs|ran|enter|enters|entered|)"
      R"(contest|contested|compete|competed|appear|appeared|feature|featured|race|raced)$)");
  return RE2::FullMatch(verb, kPlaying);
}

// The column whose count of none the words `said` of none and their `noun` name: the noun's own
// (CountColumnOfNoun), save where the verb says how a game came out. A table's count of games or
// races is of those played, so "never lost a game" beside a count of losses is that count at 0;
// a thing won other than a game ("did not win a title" over Titles and Wins) may be told by
// either column; and games won, lost or otherwise had ("did not host a game") with no count of
// their own are not the games played. Null with `unsure` set when no column surely counts what
// is said none of; null alone when none is named.
const VColumn* CountColumnOfNone(const VTable& table, re2::StringPiece said, re2::StringPiece noun,
                                 bool& unsure) {
  unsure = false;
  const std::string_view noun_said(noun.data(), noun.size());
  const VColumn* column = CountColumnOfNoun(table, noun_said);
  const std::string verb = VerbOfNone(said);
  const std::optional<Outcome> outcome = OutcomeOfVerb(verb);
  const VColumn* counted = outcome ? OutcomeCountColumn(table, *outcome) : nullptr;
  if (column != nullptr && column == counted) return column;
  if (GamesNoun(noun_said)) {
    if (counted != nullptr) return counted;
    if (!outcome && PlayingVerb(verb)) return column;
    unsure = column != nullptr;
    return nullptr;
  }
  if (column != nullptr && counted != nullptr) {
    unsure = true;
    return nullptr;
  }
  return column;
}

// True when the words in [start, end) before the noun of none are free, but for the verb of how
// a game came out that the count `column` of such games was read from ("did not win a race"
// over Wins).
bool FreeBeforeNounOfNone(const Road& road, const VTable& table, const VColumn& column,
                          size_t start, size_t end) {
  const std::string_view text = std::string_view(road.lowered).substr(start, end - start);
  for (const WordRun& run : WordRuns(text, true)) {
    const std::string_view word = text.substr(run.start, run.end - run.start);
    if (road.Free(start + run.start, start + run.end)) continue;
    const std::optional<Outcome> outcome = OutcomeOfVerb(word);
    if (!outcome || OutcomeCountColumn(table, *outcome) != &column) return false;
  }
  return true;
}

// True when the reading's groupings are all by `column` or said within [start, end), where the
// words of none stand: "did not win races" may read the wins and the races as groupings, which
// the count of none replaces. Those groupings are dropped when `drop`.
bool GroupedOnlyByWordsOfNone(Road& road, const VColumn& column, size_t start, size_t end,
                              bool drop) {
  Choices& choices = road.out.choices;
  for (const Grouping& grouping : choices.groupings) {
    const auto at = road.out.group_at.find(grouping.column);
    if (at == road.out.group_at.end() || at->second < start || at->second >= end) return false;
  }
  if (drop) {
    for (const Grouping& grouping : choices.groupings) road.out.group_at.erase(grouping.column);
    road.out.group_at.erase(column.name);
    choices.groupings.clear();
  }
  return true;
}

// The condition that keeps the rows with none of the counted thing in `column`: its count is 0
// (or a cell of a text column of counts that counts none), or, where the column writes none so
// (EmptyForNone), its cell is empty. Nullopt where an empty cell may mean not known, or a text
// column holds no count of none.
std::optional<Filter> NoneOfCountKept(const VTable& table, const VColumn& column) {
  if (table.rows <= 0) return std::nullopt;
  if (column.filled != table.rows) {
    if (!EmptyForNone(table, column)) return std::nullopt;
    return Filter{.column = column.name, .op = "is_null", .from = "user"};
  }
  Filter none{.column = column.name, .op = "=", .values = {0}, .from = "user"};
  if (column.kind == "text") {
    const std::vector<std::string> zero = *ZeroCellsOfCountText(column);
    if (zero.empty()) return std::nullopt;
    none.op = zero.size() == 1 ? "=" : "in";
    none.values.assign(zero.begin(), zero.end());
  }
  return none;
}

// Keeps the rows `none` keeps in place of the words of none at [start, noun_end) and an "at
// all" after them.
void KeepNoneOfCount(Road& road, const VColumn& column, Filter none, size_t start, size_t noun_end,
                     re2::StringPiece at_all) {
  const bool empty = none.op == "is_null";
  road.out.choices.filters.push_back(std::move(none));
  std::erase_if(road.measure_at, [&](const auto& entry) { return entry.first == column.name; });
  road.Take(start, noun_end);
  if (!at_all.empty()) road.TakeIfFree(at_all);
  road.out.hints.push_back(StrCat("the rows whose ", column.name,
                                  empty ? " is empty (none is written so)" : " is 0", " are kept"));
}

// "How many clubs have not won a single title", "how many teams have no wins" over a count in
// the plural (Titles, Wins): the rows with none (NoneOfCountKept) are counted. Returns true when
// the words say none of a counted thing, read or not.
bool ReadCountOfNoneOfThing(Road& road, const VTable& table) {
  static const RE2 kAsked(R"(^\s*how\s+many\b)");
  re2::StringPiece said, noun, at_all;
  if (!RE2::PartialMatch(road.lowered, kAsked) ||
      !RE2::PartialMatch(road.lowered, NoneOfThingSaid(), &said, &noun, &at_all)) {
    return false;
  }
  bool unsure = false;
  const VColumn* column = CountColumnOfNone(table, said, noun, unsure);
  if (column == nullptr) return unsure;
  Choices& choices = road.out.choices;
  // "how many riders did not score points" may read the points as a total beside the count of
  // the riders: the noun is said by the words of none, not as a second figure.
  std::vector<Measure> counting = choices.measures;
  if (counting.size() == 2) {
    std::erase_if(counting, [&](const Measure& measure) {
      return measure.column == column->name && measure.agg == "sum";
    });
  }
  // "how many teams" over a Club column counts the different clubs, which are the rows too.
  // Only where each name has its own row: over a club's seasons, a season with no title
  // would count the club.
  const VColumn* named = counting.size() == 1 && counting.front().agg == "count_distinct" &&
                                 counting.front().column != column->name
                             ? table.Column(counting.front().column)
                             : nullptr;
  const bool counts_named_rows = named != nullptr && EachOnItsOwnRow(table, *named);
  const bool counts_rows =
      (counting.size() == 1 && counting.front().column == "*" && counting.front().agg == "count") ||
      counts_named_rows || (counting.size() == 1 && counting.front().column == column->name);
  const size_t start = road.OffsetOf(said);
  const size_t noun_at = road.OffsetOf(noun);
  const size_t noun_end = noun_at + noun.size();
  // The noun or the verb may have been read as a grouping, which the count of none replaces.
  if (!counts_rows || !GroupedOnlyByWordsOfNone(road, *column, start, noun_end, false) ||
      choices.top || choices.compare ||
      !FreeBeforeNounOfNone(road, table, *column, start, noun_at)) {
    return true;
  }
  std::optional<Filter> none = NoneOfCountKept(table, *column);
  if (!none) return true;
  GroupedOnlyByWordsOfNone(road, *column, start, noun_end, true);
  if (counts_named_rows) {
    choices.measures = std::move(counting);
  } else {
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  }
  choices.output = "number";
  choices.output_from = "user";
  KeepNoneOfCount(road, *column, std::move(*none), start, noun_end, at_all);
  return true;
}

// True when the reading shows no more than `listed`, and `column` at most added up or grouped
// by where the noun of none at [noun_at, noun_end) said it: "which teams have no wins" reads the
// wins as a total of each team.
bool ListsOnlyBesideCount(const Road& road, const VColumn& listed, const VColumn& column,
                          size_t noun_at, size_t noun_end) {
  const Choices& choices = road.out.choices;
  const bool measures_ok =
      std::all_of(choices.measures.begin(), choices.measures.end(), [&](const Measure& measure) {
        return measure.column == column.name && measure.agg == "sum";
      });
  const auto grouped_at = road.out.group_at.find(column.name);
  const bool count_grouped_by_noun = choices.groupings.size() == 2 &&
                                     choices.groupings.back().column == column.name &&
                                     grouped_at != road.out.group_at.end() &&
                                     grouped_at->second >= noun_at && grouped_at->second < noun_end;
  const bool kept = std::any_of(choices.filters.begin(), choices.filters.end(),
                                [&](const Filter& filter) { return filter.column == column.name; });
  return measures_ok && (choices.groupings.size() == 1 || count_grouped_by_noun) &&
         choices.columns.empty() && !kept && !choices.top && !choices.compare && !choices.period &&
         !road.out.wants_share && !road.out.wants_change && &listed != &column;
}

// "Which teams have no wins", "what riders did not score points": the rows with none of the
// counted thing (NoneOfCountKept) are listed by the text column the question names, one row
// each. Returns true when the words say none of a counted thing after "which", read or not.
bool ReadListOfNoneOfThing(Road& road, const VTable& table) {
  static const RE2 kWhich(R"(^\s*(?:which|what)\s+()[a-z])");
  re2::StringPiece named, said, noun, at_all;
  if (!RE2::PartialMatch(road.lowered, kWhich, &named) ||
      !RE2::PartialMatch(road.lowered, NoneOfThingSaid(), &said, &noun, &at_all)) {
    return false;
  }
  bool unsure = false;
  const VColumn* column = CountColumnOfNone(table, said, noun, unsure);
  if (column == nullptr) return unsure;
  Choices& choices = road.out.choices;
  const size_t start = road.OffsetOf(said);
  const size_t noun_at = road.OffsetOf(noun);
  const size_t noun_end = noun_at + noun.size();
  if (choices.groupings.empty() || road.any_one_asked) return true;
  const Grouping& grouping = choices.groupings.front();
  const VColumn* listed = table.Column(grouping.column);
  // The listed column is the one named right after "which"; over rows a name repeats on, the
  // rows with none would not be the names with none.
  const auto listed_at = road.out.group_at.find(grouping.column);
  if (listed == nullptr || listed->kind != "text" || listed->personal || !grouping.grain.empty() ||
      listed_at == road.out.group_at.end() || listed_at->second != road.OffsetOf(named) ||
      !EachOnItsOwnRow(table, *listed) ||
      !ListsOnlyBesideCount(road, *listed, *column, start, noun_end) ||
      !FreeBeforeNounOfNone(road, table, *column, start, noun_at)) {
    return true;
  }
  std::optional<Filter> none = NoneOfCountKept(table, *column);
  if (!none) return true;
  choices.measures.clear();
  choices.groupings.clear();
  road.out.group_at.erase(listed->name);
  road.out.group_at.erase(column->name);
  road.out.wants_rank = false;
  choices.columns = {listed->name};
  choices.output = "list";
  choices.output_from = "user";
  KeepNoneOfCount(road, *column, std::move(*none), start, noun_end, at_all);
  return true;
}

}  // namespace

void ReadFigureHad(Road& road, const VTable* table) {
  if (table == nullptr || ReadCountOfNoneOfThing(road, *table) ||
      ReadListOfNoneOfThing(road, *table)) {
    return;
  }
  ReadCountOfFigureHad(road, *table);
}

bool EmptyForNone(const VTable& table, const VColumn& column) {
  return column.kind == "number" && column.filled > 0 && column.filled < table.rows &&
         column.least && *column.least > 0;
}

bool EmptyCellMayBeUnknown(const VTable& table, const VColumn& column) {
  return column.filled >= 0 && column.filled < table.rows && !EmptyForNone(table, column);
}

std::string_view BlankWordsPattern() { return kBlankWords; }

std::string BlankWordsColumn(std::string_view blank) {
  static const RE2 kNo(
      R"(\b(?:no|without\s+an?)\s+([a-z][a-z ]*?)(?:\s+(?:given|listed|recorded|set|entered|filled\s+in))?\s*\)?\s*$)");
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
  // "body mass" for body_mass_g: the unit of the name is not said.
  const std::string without_unit = WordsWithoutUnit(words);
  if (!without_unit.empty() && named == Singular(without_unit)) return true;
  return named == Singular(words) ||
         (!column.chat.empty() && named == Singular(Lower(column.chat)));
}

// The visible column `said` names; null when none or several do.
const VColumn* ColumnNamed(const VTable& table, std::string_view said) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || !NamesColumn(said, column)) return false;
    return true;
  });
}

void ReadBlanksLeftOut(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadBlankWordsAtEnd(road, *table);
  ReadFilledFigure(road, *table);
}

void ReadEmptyCells(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadNotYetDone(road, *table);
  ReadUndoneWord(road, *table);
  ReadNothingWordOfColumn(road, *table, NoColumnSaid(), /*negated=*/false);
  ReadNothingWordOfColumn(road, *table, ColumnHadSaid(), /*negated=*/true);
  ReadNoneOfColumn(road, *table, NoColumnSaid(), "is_null");
  ReadNoneOfColumn(road, *table, ColumnHadSaid(), "not_null");
  // "blank" and "empty" say the cell holds nothing, of a figure too ("no points" may be 0).
  ReadNoneOfColumn(road, *table, BlankColumnSaid(), "is_null", /*blank_said=*/true);
  ReadNoneOfColumn(road, *table, ColumnSaidBlank(), "is_null", /*blank_said=*/true);
}

}  // namespace ks::answer::internal
