// A word of a column's name said right before one of its values: "gram positive" over
// Gram_Staining, "status assigned" over Status. The value names the rows already; the word only
// says which column it is in, so it is taken with it. So is the word "column" after the name of
// the column a value is kept in ("director is listed under the credit column"), and the word
// "group" after a value that sorts the rows into groups ("the placebo group").
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr size_t kShortestWord = 3;

// Where the word right before byte `at` begins, or npos when none stands there.
size_t WordBefore(std::string_view text, size_t at, std::string_view word) {
  if (at < word.size() + 1 || text[at - 1] != ' ') return std::string_view::npos;
  const size_t start = at - 1 - word.size();
  if (text.substr(start, word.size()) != word) return std::string_view::npos;
  if (start > 0 && text[start - 1] != ' ') return std::string_view::npos;
  return start;
}

}  // namespace

void DropColumnRestatingValue(Road& road, std::vector<Hit>& columns,
                              const std::vector<Hit>& values) {
  // "have Springfield as their city", and "Ann Vale is a sailor for which nation", "Ann Vale and
  // Bo Lind were the skippers of which boat": the value is said to be of its own column.
  static const RE2 kAsTheir(R"(^\s+(?:as\s+(?:their|its|his|her|the)|)"
                            R"((?:is|are|was|were)(?:\s+both)?(?:\s+(?:a|an|the))?)\s+$)");
  std::erase_if(columns, [&](const Hit& column) {
    return std::any_of(values.begin(), values.end(), [&](const Hit& value) {
      if (value.term->col != column.term->col || value.b >= column.a) return false;
      const std::string_view between =
          std::string_view(road.lowered).substr(value.b, column.a - value.b);
      if (!RE2::FullMatch(re2::StringPiece(between.data(), between.size()), kAsTheir)) {
        return false;
      }
      road.Take(value.b, column.a);
      return true;
    });
  });
}

void ReadColumnWordBeforeValue(Road& road, const VTable* table) {
  if (table == nullptr) return;
  // A figure over groups may have its groups from a noun that names only the rows ("the average
  // value for gram negative bacteria"): the word is left for the doubt to see.
  // Two values set against each other are grouped by their own column ("the difference in
  // Catholic between ages 40 to 44 and ages 85 to 89"): those groups are the values themselves.
  const Choices& choices = road.out.choices;
  const auto groups_values_kept = [&](const Grouping& grouping) {
    return grouping.grain.empty() &&
           std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
             return filter.op == "in" && filter.from == "user" &&
                    EqualFold(filter.column, grouping.column);
           });
  };
  const bool figure_by_group =
      !choices.groupings.empty() &&
      !std::all_of(choices.groupings.begin(), choices.groupings.end(), groups_values_kept) &&
      std::any_of(choices.measures.begin(), choices.measures.end(),
                  [](const Measure& measure) { return measure.column != "*"; });
  if (figure_by_group) return;
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table->Column(filter.column);
    const bool named = (filter.op == "=" && filter.values.size() == 1) ||
                       (filter.op == "in" && filter.from == "user" && !filter.values.empty());
    if (!named || column == nullptr || column->kind != "text" ||
        !std::all_of(filter.values.begin(), filter.values.end(),
                     [](const nlohmann::json& value) { return value.is_string(); })) {
      continue;
    }
    std::vector<std::string> words = absl::StrSplit(Words(column->name), ' ', absl::SkipEmpty());
    std::erase_if(words, [](const std::string& word) { return word.size() < kShortestWord; });
    if (words.empty()) continue;
    for (const nlohmann::json& kept : filter.values) {
      const std::string value = Lower(kept.get<std::string>());
      for (size_t at = road.lowered.find(value); at != std::string::npos;
           at = road.lowered.find(value, at + 1)) {
        // The value itself must have been read: its bytes are taken.
        if (road.Free(at, at + value.size())) continue;
        for (const std::string& word : words) {
          const size_t start = WordBefore(road.lowered, at, word);
          if (start == std::string::npos || !road.Free(start, start + word.size())) continue;
          road.Take(start, start + word.size());
          road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()),
                                          "” names the column of ", kept.dump()));
        }
      }
    }
  }
}

void TakeColumnWordAfterName(Road& road, const VTable* table) {
  if (table == nullptr) return;
  static const RE2 kColumnWord(R"(^\s+(columns?|fields?)\b)");
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table->Column(filter.column);
    // "the credit column" names the column a value is kept in, exactly or among other items.
    if ((filter.op != "=" && filter.op != "contains") || filter.from != "user" ||
        column == nullptr) {
      continue;
    }
    const std::string name = Words(column->name);
    for (const auto& [start, end] : WordIndex(road.lowered, name)) {
      re2::StringPiece word;
      const re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
      if (road.Free(start, end) || !RE2::PartialMatch(rest, kColumnWord, &word)) continue;
      const size_t at = road.OffsetOf(word);
      if (!road.Free(at, at + word.size())) continue;
      road.Take(at, at + word.size());
      road.out.hints.push_back(StrCat("“", road.question.substr(at, word.size()), "” says ",
                                      column->name, " is a column"));
    }
  }
}

void TakeGroupWordAfterValue(Road& road, const VTable* table) {
  if (table == nullptr) return;
  static const RE2 kGroupWord(R"(^\s+(groups?|arms?|cohorts?)\b)");
  // Values of a column that sorts the rows into a few groups: a name column's value is no group.
  constexpr int64_t kMostGroups = 20;
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table->Column(filter.column);
    if (filter.op != "=" || filter.values.size() != 1 || !filter.values.front().is_string() ||
        column == nullptr || column->kind != "text" || column->distinct <= 0 ||
        column->distinct > kMostGroups) {
      continue;
    }
    const std::string value = Lower(filter.values.front().get<std::string>());
    for (size_t at = road.lowered.find(value); at != std::string::npos;
         at = road.lowered.find(value, at + 1)) {
      const size_t end = at + value.size();
      if (road.Free(at, end)) continue;
      re2::StringPiece word;
      const re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
      if (!RE2::PartialMatch(rest, kGroupWord, &word)) continue;
      const size_t start = road.OffsetOf(word);
      if (!road.Free(start, start + word.size())) continue;
      road.Take(start, start + word.size());
      road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()), "” says ",
                                      filter.values.front().dump(), " is a group of ",
                                      column->name));
    }
  }
}

}  // namespace ks::answer::internal
