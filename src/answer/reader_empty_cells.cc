// Empty cells said in words: "orders that have not been shipped yet" over a ShippedDate, "how many
// customers have no fax number" over Fax. The rows kept are those whose cell of the column named
// is empty; "how many suppliers have a fax number" keeps those whose cell is filled in. Only a
// count or a list of the rows is read so, and only where the word said is the column's own name.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// True when the reading counts the rows or lists them, ungrouped but for `grouped`, with no
// condition on `column` yet.
bool CountsOrListsRows(const Choices& choices, const VColumn& column, bool grouped) {
  const bool counted = choices.measures.size() == 1 && choices.measures.front().column == "*" &&
                       choices.measures.front().agg == "count";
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
  static const RE2 kNothing(R"(^\s*(?:n/?a|null|none|nil|nan|unknown|-+|\?)\s*$)");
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
      R"(\b((?:have|has|had|with)\s+no|without(?:\s+an?)?|missing(?:\s+an?)?)\s+([a-z]+)(\s+(?:numbers?|address(?:es)?|codes?))?\b)");
  return kNo;
}

// "have a fax number" at the end of the question; "do not have" or "never had" before it says
// the cell is empty.
const RE2& ColumnHadSaid() {
  static const RE2 kHas(
      R"(\b((?:have|has|had|with)\s+an?)\s+([a-z]+)(\s+(?:number|address|code))?\s*[?.!]?\s*$)");
  return kHas;
}

// The text column called `said`, or `said` and the kind noun after it ("phone number" over
// phone_number, "iata code" over iata_code); null when none is. `with_kind` tells which.
const VColumn* TextColumnCalled(const VTable& table, std::string_view said, std::string_view kind,
                                bool& with_kind) {
  const std::string whole = kind.empty() ? "" : StrCat(said, " ", Singular(TrimSpace(kind)));
  const VColumn* column = nullptr;
  for (const VColumn& candidate : table.Columns()) {
    if (candidate.hidden || candidate.kind != "text") continue;
    const std::string words = Words(candidate.name);
    if (words == said || (!whole.empty() && words == whole)) {
      column = &candidate;
      with_kind = words == whole;
    }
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
  re2::StringPiece rest(road.lowered), word, name, kind;
  while (RE2::FindAndConsume(&rest, said_pattern, &word, &name, &kind)) {
    bool with_kind = false;
    const VColumn* column = TextColumnCalled(table, std::string_view(name.data(), name.size()),
                                             std::string_view(kind.data(), kind.size()), with_kind);
    size_t start = road.OffsetOf(word);
    const size_t end =
        kind.empty() ? road.OffsetOf(name) + name.size() : road.OffsetOf(kind) + kind.size();
    if (column == nullptr || WritesNothingAsWord(*column) ||
        (op == "not_null" && SaysYesOrNo(*column)) || !road.Free(start, start + word.size())) {
      continue;
    }
    const Choices& choices = road.out.choices;
    const bool grouped = !choices.groupings.empty();
    if (!CountsOrListsRows(choices, *column, grouped)) continue;
    // A kind noun after the name ("fax number") that another column's name holds is that column.
    if (!with_kind && !kind.empty() && !road.Free(road.OffsetOf(kind), end)) continue;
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

}  // namespace

void ReadEmptyCells(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadNotYetDone(road, *table);
  ReadNoneOfColumn(road, *table, NoColumnSaid(), "is_null");
  ReadNoneOfColumn(road, *table, ColumnHadSaid(), "not_null");
}

}  // namespace ks::answer::internal
