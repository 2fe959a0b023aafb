// The word of a table's name that says whose the rows are, said before the rows' noun: "which
// state capital" over us_state_capitals asks for the capitals, not their states, though "state"
// names a column. The rows are then named by the one text column the name leaves, or not at all.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {

const VColumn* EntityOfTableName(const VTable& table) {
  const std::vector<std::string> words = TableNameWords(table);
  if (words.size() < 2) return nullptr;
  const auto modifier = [&](const VColumn& column) {
    const std::string name = Words(column.name);
    return std::any_of(words.begin(), words.end() - 1, [&](const std::string& word) {
      return name == word || Singular(name) == Singular(word);
    });
  };
  const VColumn* entity = nullptr;
  bool owner = false;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || column.hidden || column.personal) continue;
    if (modifier(column)) {
      owner = true;
      continue;
    }
    if (entity != nullptr) return nullptr;
    entity = &column;
  }
  return owner ? entity : nullptr;
}

bool GroupedAsOwnerOfRows(const Road& road, const VTable& table, const std::string& column) {
  const auto at = road.out.group_at.find(column);
  const std::vector<std::string> words = TableNameWords(table);
  if (at == road.out.group_at.end() || words.size() < 2) return false;
  const std::vector<std::string> owners(words.begin(), words.end() - 1);
  for (const auto& [start, end] : road.row_nouns) {
    if (start <= at->second) continue;
    const std::string_view between =
        std::string_view(road.lowered).substr(at->second, start - at->second);
    if (std::find(owners.begin(), owners.end(), TrimSpace(between)) != owners.end()) return true;
  }
  return false;
}

namespace {

// The one grouping of the reading when it was said as the owner of the rows right after "which"
// or "what" ("which state capital has ..."); null otherwise. Said elsewhere ("state capitals by
// state") the column is the grouping asked for.
const Grouping* OwnerAskedAfterWhich(const Road& road, const VTable* table) {
  const std::vector<Grouping>& groupings = road.out.choices.groupings;
  if (table == nullptr || groupings.size() != 1 || !groupings.front().grain.empty()) {
    return nullptr;
  }
  const Grouping& grouping = groupings.front();
  const auto at = road.out.group_at.find(grouping.column);
  if (at == road.out.group_at.end()) return nullptr;
  const std::string prefix = PrefixBefore(road, at->second);
  if (!prefix.ends_with("which") && !prefix.ends_with("what")) return nullptr;
  return GroupedAsOwnerOfRows(road, *table, grouping.column) ? &grouping : nullptr;
}

}  // namespace

void RegroupOwnerOfRows(Road& road, const VTable* table) {
  if (OwnerAskedAfterWhich(road, table) == nullptr) return;
  const VColumn* entity = EntityOfTableName(*table);
  if (entity == nullptr) return;
  Grouping& grouping = road.out.choices.groupings.front();
  road.out.hints.push_back(
      StrCat("“", grouping.column, "” says whose the rows are: ", entity->name, " names them"));
  grouping.column = entity->name;
}

bool GroupedByOwnerOfRows(const Road& road, const VTable* table) {
  return OwnerAskedAfterWhich(road, table) != nullptr;
}

}  // namespace ks::answer::internal
