// "Listed" said of cells the reading already reads: "how many times is Nicaragua listed as the
// opponent" (or "Director listed under Credit") names the column of the value (the rows it
// keeps are counted, not grouped by that column, cells that list it among other items counted
// too), and "how many seats are listed in the table"
// or "the least altitude listed" only say the figures are there, as does "all listed ports".
// "Listed" beside a word of place ("listed first", "listed after X") asks for the file's order
// and is left to ReadRowOrder.
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// True when "listed" at `end` is followed by "under": "listed under X" places a row below X,
// unless X is the column the row's value is in ("Director is listed under Credit").
bool UnderFollows(const Road& road, size_t end) {
  static const RE2 kUnder(R"(^\s+under\b)");
  return RE2::PartialMatch(std::string_view(road.lowered).substr(end), kUnder);
}

// A word of place (or of its lack) said right before "listed" at `start`.
bool PlaceWordBefore(const Road& road, size_t start) {
  static const RE2 kPlaceBefore(
      R"(\b(first|last|next|previous|top|bottom|second|third|only|not|never|no)\s+$)");
  return RE2::PartialMatch(std::string_view(road.lowered).substr(0, start), kPlaceBefore);
}

// A word of place said right before or after "listed".
bool BesidePlaceWord(const Road& road, size_t start, size_t end) {
  static const RE2 kPlaceAfter(
      R"(^\s+(?:(?:right|just|directly|immediately)\s+)?(first|last|before|after|above|below|)"
      R"(next|previous|prior|top|bottom|second|third|under|beside|ahead|behind|following|)"
      R"(preceding)\b)");
  const std::string_view after = std::string_view(road.lowered).substr(end);
  return RE2::PartialMatch(after, kPlaceAfter) || PlaceWordBefore(road, start);
}

// True when another sampled cell of `column` holds `value` among more words ("Nurse /
// Lifeguard" beside "Nurse").
bool InsideOtherCells(const VColumn& column, const std::string& value) {
  const std::string word = AsciiLower(value);
  return std::any_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
    const std::string lower = AsciiLower(cell);
    return lower != word && lower.find(word) != std::string::npos;
  });
}

// True when the lowered `cell` lists `word` as one of its items, the items parted by "/", ",",
// ";", "&" or "and" ("lee dunn and ray cole", "nurse / lifeguard").
bool ListsAsItem(const std::string& cell, std::string_view word) {
  static const RE2 kParts(R"(\s*(?:/|,|;|&|\band\b)\s*)");
  std::string items = cell;
  RE2::GlobalReplace(&items, kParts, "\n");
  const std::vector<std::string> parts = absl::StrSplit(items, '\n');
  return std::any_of(parts.begin(), parts.end(),
                     [&](const std::string& item) { return TrimAsciiSpace(item) == word; });
}

// True when each other sampled cell of `column` that holds `value` lists it as one of its items:
// a row listed with others under the column is listed there too, so those cells count.
// False when some cell holds the value otherwise ("Nursery nurse"), which leaves unsure which
// cells are meant.
bool OtherCellsListIt(const VColumn& column, const std::string& value) {
  const std::string word = AsciiLower(value);
  return std::all_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
    const std::string lower = AsciiLower(cell);
    return lower == word || lower.find(word) == std::string::npos || ListsAsItem(lower, word);
  });
}

// The visible column whose name, in words, is said at `at` as whole words ("occupation" of
// "their occupation?", "credit" of "the credit column"); null when none or several.
const VColumn* ColumnSaidAt(const Road& road, const VTable& table, size_t at) {
  const std::string_view said = std::string_view(road.lowered).substr(at);
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.words.empty() || !said.starts_with(column.words)) continue;
    const size_t after = column.words.size();
    if (after < said.size() && absl::ascii_isalnum(static_cast<unsigned char>(said[after]))) {
      continue;
    }
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// The user's one "=" filter keeping `column` to one text; end when there is none.
std::vector<Filter>::iterator KeptToOneText(Choices& choices, std::string_view column) {
  return std::find_if(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.from == "user" && filter.op == "=" && EqualFold(filter.column, column) &&
           filter.values.size() == 1 && filter.values.front().is_string();
  });
}

// "how many times is Ray Cole listed as the winner" where the name was read as a value of
// another column (Loser) that holds it too: the column named says where the value is. The one
// text filter of the user's whose value the named column's cells hold; end when there is not
// exactly one.
std::vector<Filter>::iterator ValueHeldByColumnNamed(Choices& choices, const VTable& table,
                                                     const VColumn& named) {
  std::vector<Filter>::iterator moved = choices.filters.end();
  for (auto filter = choices.filters.begin(); filter != choices.filters.end(); ++filter) {
    if (filter->from != "user" || filter->op != "=" || filter->values.size() != 1 ||
        !filter->values.front().is_string()) {
      continue;
    }
    const VColumn* held_by = table.Column(filter->column);
    const std::string value = filter->values.front().get<std::string>();
    const auto same = [&](const std::string& cell) { return EqualFold(cell, value); };
    if (held_by == nullptr || held_by->kind != "text" ||
        std::none_of(named.samples.begin(), named.samples.end(), same)) {
      continue;
    }
    if (moved != choices.filters.end()) return choices.filters.end();
    moved = filter;
  }
  return moved;
}

// "<value> is listed as the <column>" (or "under the <column>"): the column named is the one the
// value's filter is on, read from the word right after "as". Where the reading groups by that
// column the grouping is dropped, and where it had already dropped the grouping for the value
// kept ("Nurse listed as their occupation") the column is found by its name: the rows the
// value keeps are what the question counts.
bool ReadListedAsColumn(Road& road, const VTable& table, size_t end) {
  static const RE2 kAs(
      R"(^(\s+(?:as|under)\s+(?:the\s+|a\s+|an\s+|their\s+|its\s+|his\s+|her\s+)?))");
  re2::StringPiece as;
  if (!RE2::PartialMatch(std::string_view(road.lowered).substr(end), kAs, &as)) return false;
  Choices& choices = road.out.choices;
  const size_t column_at = end + as.size();
  if (choices.groupings.size() > 1 || choices.measures.size() != 1 ||
      choices.measures.front().agg != "count" || choices.measures.front().column != "*") {
    return false;
  }
  const VColumn* named = nullptr;
  if (choices.groupings.empty()) {
    named = ColumnSaidAt(road, table, column_at);
  } else {
    const auto at = road.out.group_at.find(choices.groupings.front().column);
    if (at == road.out.group_at.end() || at->second != column_at) return false;
    named = table.Column(choices.groupings.front().column);
  }
  if (named == nullptr || named->kind != "text") return false;
  std::vector<Filter>::iterator kept = KeptToOneText(choices, named->name);
  if (kept == choices.filters.end() && !choices.groupings.empty()) {
    kept = ValueHeldByColumnNamed(choices, table, *named);
  }
  if (kept == choices.filters.end()) return false;
  const std::string value = kept->values.front().get<std::string>();
  const bool among_others = InsideOtherCells(*named, value);
  if (among_others && !OtherCellsListIt(*named, value)) return false;
  kept->column = named->name;
  if (among_others) {
    kept->op = "contains";
    road.out.hints.push_back(
        StrCat("the cells of ", named->name, " that list ", value, " among others count too"));
  }
  choices.groupings.clear();
  road.out.group_at.clear();
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.Take(end, column_at);
  return true;
}

// True when a sampled cell writes "nothing" as a word ("N/A", "none", "-") or says yes or no: a
// blank cell is then not the only way the column says a row lacks it.
bool BlankIsNotTheOnlyLack(const VColumn& column) {
  static const RE2 kWord(
      R"((?i)^\s*(?:n/?a|null|none|nil|nan|unknown|-+|—+|–+|\?|yes|no|y|n|true|false|x|✓|✔)\s*$)");
  return column.kind == "bool" ||
         std::any_of(column.samples.begin(), column.samples.end(),
                     [](const std::string& cell) { return RE2::FullMatch(cell, kWord); });
}

// "how many roads are listed as decommissioned" over a column Decommissioned some of whose cells
// are blank: the rows whose cell of the column named, and only it, closing the question, is
// filled in. The reading took the name as a grouping of the rows counted.
bool ReadListedAsFilledColumn(Road& road, const VTable& table, size_t end) {
  static const RE2 kAs(R"(^(\s+as\s+))");
  static const RE2 kClose(R"(^\s*[?.!]?\s*$)");
  re2::StringPiece as;
  const std::string_view lowered(road.lowered);
  if (!RE2::PartialMatch(lowered.substr(end), kAs, &as)) return false;
  Choices& choices = road.out.choices;
  const size_t column_at = end + as.size();
  if (choices.groupings.size() != 1 || choices.measures.size() != 1 ||
      choices.measures.front().agg != "count" || choices.measures.front().column != "*" ||
      choices.top || choices.compare) {
    return false;
  }
  const std::string name = choices.groupings.front().column;
  const VColumn* column = table.Column(name);
  const auto at = road.out.group_at.find(name);
  if (column == nullptr || at == road.out.group_at.end() || at->second != column_at ||
      !lowered.substr(column_at).starts_with(column->words) ||
      !RE2::FullMatch(lowered.substr(column_at + column->words.size()), kClose) ||
      column->filled <= 0 || table.rows <= 0 || column->filled >= table.rows ||
      BlankIsNotTheOnlyLack(*column) ||
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return EqualFold(filter.column, name); })) {
    return false;
  }
  choices.groupings.clear();
  road.out.group_at.clear();
  choices.filters.push_back(Filter{.column = name, .op = "not_null", .from = "user"});
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.Take(end, column_at);
  road.out.hints.push_back(StrCat("the rows whose ", name, " is filled in are counted"));
  return true;
}

// "listed" ending the question, perhaps with "here" or "in the table" after it, over a reading
// that already works out one figure, ungrouped.
bool ListedAtEnd(const Road& road, size_t end) {
  static const RE2 kEnd(
      R"(^\s*(?:here|(?:in|on)\s+(?:the|this)\s+(?:table|list|chart|page))?\s*[?.!]?\s*$)");
  const Choices& choices = road.out.choices;
  return choices.measures.size() == 1 && choices.groupings.empty() && !choices.top &&
         choices.output == "number" &&
         RE2::FullMatch(std::string_view(road.lowered).substr(end), kEnd);
}

// True when a column's name has a word of listing ("is_listed", "listing status"): "listed" may
// then be a condition on it ("all listed companies").
bool ColumnOfListing(const VTable& table) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return column.words.find("list") != std::string::npos;
  });
}

// "all listed ports", "all the listed cities": after "all", right before the rows' noun the
// reading took, "listed" names every row there is.
bool AllListedRows(const Road& road, const VTable& table, size_t start, size_t end) {
  static const RE2 kAllBefore(R"(\ball\s+(?:the\s+)?$)");
  static const RE2 kNounAfter(R"(^\s+([a-z]+))");
  const std::string_view lowered(road.lowered);
  re2::StringPiece noun;
  if (!RE2::PartialMatch(lowered.substr(0, start), kAllBefore) ||
      !RE2::PartialMatch(lowered.substr(end), kNounAfter, &noun)) {
    return false;
  }
  const size_t noun_at = road.OffsetOf(noun);
  return !road.Free(noun_at, noun_at + noun.size()) && !ColumnOfListing(table);
}

}  // namespace

void ReadListedAsSaid(Road& road, const VTable* table) {
  static const RE2 kListed(R"(\b(listed)\b)");
  static const RE2 kHere(R"(\b(here)\s*[?.!]?\s*$)");
  // "the last "first flight" listed": a place among the rows, wherever it is said.
  static const RE2 kEdge(R"(\b(first|last|top|bottom|next|previous)\b)");
  if (table == nullptr || road.row_order_asked || road.out.choices.row_place ||
      RE2::PartialMatch(road.lowered, kEdge)) {
    return;
  }
  re2::StringPiece rest(road.lowered), word;
  if (!RE2::FindAndConsume(&rest, kListed, &word) || RE2::PartialMatch(rest, kListed)) return;
  const size_t start = road.OffsetOf(word);
  const size_t end = start + word.size();
  if (!road.Free(start, end)) return;
  if (BesidePlaceWord(road, start, end)) {
    // Only "under" the column of the value read names no place.
    const bool under_column = UnderFollows(road, end) && !PlaceWordBefore(road, start) &&
                              ReadListedAsColumn(road, *table, end);
    if (!under_column) return;
  } else if (!ReadListedAsColumn(road, *table, end) &&
             !ReadListedAsFilledColumn(road, *table, end) && !ListedAtEnd(road, end) &&
             !AllListedRows(road, *table, start, end)) {
    return;
  }
  road.out.hints.push_back(StrCat("“", std::string_view(word.data(), word.size()),
                                  "” says only that the rows are in the table"));
  road.Take(start, end);
  re2::StringPiece here;
  if (RE2::PartialMatch(road.lowered, kHere, &here)) {
    road.TakeIfFree(here);
  }
}

}  // namespace ks::answer::internal
