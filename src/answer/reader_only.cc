// "The only X that ...": the question says one row alone meets its condition. The rows the
// conditions pick are listed as any "which X ..." question's are, and the answer engine answers
// only when exactly one row does: the claim is checked against the data, never taken on trust.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_phrasing.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the question says that one row alone meets the condition: at its opening, or with
// "the|their|its only X" inside it ("the date of the only game to ..."), but not before a count
// ("the only two teams").
bool ClaimsOne(const Road& road) {
  static const RE2 kClaim(R"(\b(?:the|their|its|his|her)\s+only\s+(\w+))");
  if (road.one_claimed) return true;
  re2::StringPiece rest(road.lowered);
  std::string next;
  while (RE2::FindAndConsume(&rest, kClaim, &next)) {
    if (!CountsMany(next)) return true;
  }
  return false;
}

// True when the reading asks for anything beyond the rows its conditions pick.
bool AsksBeyondTheRows(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return !out.shortcut.empty() || !choices.measures.empty() || !choices.chart.empty() ||
         choices.compare || choices.top || choices.sort || choices.row_place || out.wants_rank ||
         out.wants_share || out.wants_change || out.wants_trend || !choices.share_of.empty();
}

// The one column the reading groups by, said once or again ("which nation was the only nation
// to ..."), with no time grain; null when not exactly one.
const VColumn* GroupedColumn(const Road& road, const VTable& table) {
  const std::vector<Grouping>& groupings = road.out.choices.groupings;
  if (groupings.empty()) return nullptr;
  for (const Grouping& grouping : groupings) {
    if (!grouping.grain.empty() || grouping.column != groupings.front().column) return nullptr;
  }
  if (!road.identifiers_named.empty() || !road.noun_columns.empty()) return nullptr;
  return table.Column(groupings.front().column);
}

// "which is the only team to have a stadium that holds 10,000", "the only season in which the
// country was not Belgium": of two or more columns grouped by, the one named first is the row's
// own noun, and each other one named after a word that opens the condition only says what the
// condition is about, so the first is the column asked. Null when the columns are not named so.
const VColumn* FirstBeforeCondition(const Road& road, const VTable& table) {
  static const RE2 kOpensCondition(R"(\b(?:to|that|which|who|whose|where|when|with|in)\b)");
  const std::vector<Grouping>& groupings = road.out.choices.groupings;
  if (groupings.size() < 2 || !road.identifiers_named.empty() || !road.noun_columns.empty()) {
    return nullptr;
  }
  std::vector<std::pair<size_t, std::string>> named;
  for (const Grouping& grouping : groupings) {
    const auto at = road.out.group_at.find(grouping.column);
    if (!grouping.grain.empty() || at == road.out.group_at.end()) return nullptr;
    named.emplace_back(at->second, grouping.column);
  }
  std::sort(named.begin(), named.end());
  const size_t first_at = named.front().first;
  for (size_t other = 1; other < named.size(); ++other) {
    const auto& [at, column] = named[other];
    if (column == named.front().second || at <= first_at) return nullptr;
    const std::string_view between = std::string_view(road.lowered).substr(first_at, at - first_at);
    if (!RE2::PartialMatch(re2::StringPiece(between.data(), between.size()), kOpensCondition)) {
      return nullptr;
    }
  }
  return table.Column(named.front().second);
}

// "what was the date of the only game to be played in Cyprus": the column named before "of the
// only", where the reading took it to date the rows rather than as a column asked. Null when
// the words name no such column.
const VColumn* NamedBeforeClaim(const Road& road, const VTable& table) {
  static const RE2 kAskedOf(
      R"(^\s*(?:what|which)\s+(?:is|was|are|were)\s+the\s+([a-z][a-z ]*?)\s+of\s+)"
      R"((?:the|their|its|his|her)\s+only\s)");
  const Choices& choices = road.out.choices;
  re2::StringPiece words;
  if (!choices.groupings.empty() || !road.identifiers_named.empty() || !road.noun_columns.empty() ||
      choices.date_column.empty() || choices.period ||
      !RE2::PartialMatch(road.lowered, kAskedOf, &words)) {
    return nullptr;
  }
  const VColumn* dated_by = table.Column(choices.date_column);
  if (dated_by == nullptr || dated_by->hidden) return nullptr;
  const std::string said(words.data(), words.size());
  for (const std::string& name : {dated_by->chat, dated_by->words}) {
    if (!name.empty() && LowerKeepOffsets(name) == said) return dated_by;
  }
  return nullptr;
}

bool ConditionsPickRows(const Choices& choices) {
  return choices.period.has_value() ||
         std::any_of(choices.filters.begin(), choices.filters.end(),
                     [](const Filter& filter) { return filter.from == "user"; });
}

}  // namespace

bool ListRowsClaimed(Road& road, const VTable* table, std::string_view claimed) {
  if (table == nullptr || AsksBeyondTheRows(road)) return false;
  Choices& choices = road.out.choices;
  if (!ConditionsPickRows(choices)) return false;
  // A look-up already lists the asked column over the rows the values pick.
  if (choices.output == "list") return !choices.columns.empty();
  const VColumn* asked = GroupedColumn(road, *table);
  if (asked == nullptr) asked = FirstBeforeCondition(road, *table);
  const VColumn* dated_by = asked == nullptr ? NamedBeforeClaim(road, *table) : nullptr;
  if (dated_by != nullptr) asked = dated_by;
  // A column kept to the values said would only echo them.
  const auto keeps_asked = [&](const Filter& filter) {
    return EqualFold(filter.column, asked->name) && (filter.op == "=" || filter.op == "in");
  };
  if (asked == nullptr || asked->personal ||
      std::any_of(choices.filters.begin(), choices.filters.end(), keeps_asked)) {
    return false;
  }
  choices.groupings.clear();
  road.out.group_at.clear();
  if (dated_by != nullptr) {
    choices.date_column.clear();
    choices.date_column_from.clear();
  }
  choices.columns = {asked->name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat(asked->name, " is shown for the ", claimed));
  return true;
}

void ReadOnlyOne(Road& road, const VTable* table) {
  if (ClaimsOne(road) &&
      ListRowsClaimed(road, table, "one row the conditions pick, as “only” says")) {
    road.out.asserts_one_row = true;
  }
}

bool OnlyPassedOver(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  const bool many = (choices.output == "ranking" && !choices.top) || choices.output == "list";
  if (!many || out.asserts_one_row) return false;
  // A claim of one said as the opening is written out of the text the reading sees.
  if (road.one_claimed) return true;
  // "had only 1 title", "only has a population of 221": "only" before a number a condition
  // holds says "just", no claim.
  static const RE2 kOnly(
      R"(\b(only)\b(?:\s+(?:has|have|had)(?:\s+an?\s+[a-z]+\s+of)?)?(\s+\d[\d,.]*)?)");
  re2::StringPiece rest(road.lowered), word, number;
  while (RE2::FindAndConsume(&rest, kOnly, &word, &number)) {
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) continue;
    if (number.empty() || road.Free(road.OffsetOf(number), road.OffsetOf(number) + number.size())) {
      return true;
    }
  }
  return false;
}

}  // namespace ks::answer::internal
