// A noun that only names the kind of what the column before it holds: "the highest freight
// charge", "the contact person at Alfreds", "the price tag". Right after a column the reading
// uses, of the kind the noun names, it adds nothing; where another column's name holds the noun
// it may name that column, and stays.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when `name`'s words hold `word`.
bool NameHolds(std::string_view name, std::string_view word) {
  const std::vector<std::string> words = absl::StrSplit(Words(name), ' ', absl::SkipEmpty());
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The columns the reading measures, groups by or shows.
std::vector<std::string> UsedColumns(const Choices& choices) {
  std::vector<std::string> used(choices.columns.begin(), choices.columns.end());
  for (const Measure& measure : choices.measures) used.push_back(measure.column);
  for (const Grouping& grouping : choices.groupings) used.push_back(grouping.column);
  return used;
}

// The kind of column a noun names: a charge or a fee is an amount, a person is named in text;
// an offset ("the UTC offset") may be written either way, so any kind.
std::string_view KindNamed(std::string_view noun) {
  if (noun == "person") return "text";
  if (noun == "offset") return "";
  return "number";
}

// "the largest UTC offset" ranks offsets written as text ("+05:45"), which no reading of the
// text column orders: the noun stays unread there.
bool AfterExtremeWord(const Road& road, size_t at) {
  static const RE2 kExtreme(
      R"(\b(?:largest|highest|biggest|greatest|smallest|lowest|most|least|max(?:imum)?|min(?:imum)?)\s+$)");
  return RE2::PartialMatch(std::string_view(road.lowered).substr(0, at), kExtreme);
}

}  // namespace

void ReadKindNouns(Road& road, const VTable* table) {
  static const RE2 kKindNoun(
      R"(\b([a-z]+)\s+(charges?|fees?|person|tag|offsets?|values?|figures?|amounts?|levels?)\b)");
  if (table == nullptr) return;
  const std::vector<std::string> used = UsedColumns(road.out.choices);
  re2::StringPiece rest(road.lowered), word, noun;
  while (RE2::FindAndConsume(&rest, kKindNoun, &word, &noun)) {
    const size_t word_at = road.OffsetOf(word);
    const size_t noun_at = road.OffsetOf(noun);
    if (road.Free(word_at, word_at + word.size()) || !road.Free(noun_at, noun_at + noun.size())) {
      continue;
    }
    const std::string_view said(noun.data(), noun.size());
    const std::string singular = Singular(said);
    const bool other_named = std::any_of(
        table->Columns().begin(), table->Columns().end(),
        [&](const VColumn& column) { return !column.hidden && NameHolds(column.name, singular); });
    if (other_named) continue;
    const std::string_view before(word.data(), word.size());
    const bool names_used = std::any_of(used.begin(), used.end(), [&](const std::string& name) {
      const VColumn* column = table->Column(name);
      const std::string_view kind = KindNamed(singular);
      return column != nullptr && (kind.empty() || column->kind == kind) &&
             NameHolds(column->name, before);
    });
    if (!names_used || (KindNamed(singular).empty() && AfterExtremeWord(road, word_at))) continue;
    road.Take(noun_at, noun_at + noun.size());
  }
}

}  // namespace ks::answer::internal
