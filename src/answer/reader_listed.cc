// "Listed" said of cells the reading already reads: "how many times is Nicaragua listed as the
// opponent" (or "Director listed under Credit") names the column of the value (the rows it
// keeps are counted, not grouped by that column), and "how many seats are listed in the table"
// or "the least altitude listed" only say the figures are there, as does "all listed ports".
// "Listed" beside a word of place ("listed first", "listed after X") asks for the file's order
// and is left to ReadRowOrder.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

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

// True when another sampled cell of `column` holds `value` among more words ("Student /
// Lifeguard" beside "Student"): whether such cells count as listed with the value is not sure.
bool InsideOtherCells(const VColumn& column, const std::string& value) {
  const std::string word = AsciiLower(value);
  return std::any_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
    const std::string lower = AsciiLower(cell);
    return lower != word && lower.find(word) != std::string::npos;
  });
}

// "<value> is listed as the <column>" (or "under the <column>"): the column named is the one the
// value's filter is on and the only grouping, read from the word right after "as". The grouping
// is dropped: the rows the value keeps are what the question counts.
bool ReadListedAsColumn(Road& road, const VTable& table, size_t end) {
  static const RE2 kAs(
      R"(^(\s+(?:as|under)\s+(?:the\s+|a\s+|an\s+|their\s+|its\s+|his\s+|her\s+)?))");
  re2::StringPiece as;
  if (!RE2::PartialMatch(std::string_view(road.lowered).substr(end), kAs, &as)) return false;
  Choices& choices = road.out.choices;
  const size_t column_at = end + as.size();
  if (choices.groupings.size() != 1 || choices.measures.size() != 1 ||
      choices.measures.front().agg != "count" || choices.measures.front().column != "*") {
    return false;
  }
  const std::string& column = choices.groupings.front().column;
  const auto at = road.out.group_at.find(column);
  if (at == road.out.group_at.end() || at->second != column_at) return false;
  const auto kept =
      std::find_if(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        return filter.from == "user" && filter.op == "=" && EqualFold(filter.column, column) &&
               filter.values.size() == 1 && filter.values.front().is_string();
      });
  const VColumn* named = table.Column(column);
  if (kept == choices.filters.end() || named == nullptr ||
      InsideOtherCells(*named, kept->values.front().get<std::string>())) {
    return false;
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
