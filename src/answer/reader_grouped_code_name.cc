// "Which zone had the highest carbon intensity": where the grouped column is a code beside a
// column of its names ("zone" and "zone.zoneName"), the winner is told by its name, with the
// code kept beside it so that two things of one name are never added together.
#include <string>

#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one visible text column whose words end with "<grouped> name"; null when none or two.
const VColumn* NameOfGrouped(const VTable& table, const VColumn& grouped) {
  const std::string ending = Words(grouped.name) + " name";
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (&column == &grouped || column.hidden || column.personal || column.kind != "text")
      return false;
    const std::string words = Words(column.name);
    if (words != ending && !words.ends_with(" " + ending)) return false;
    return true;
  });
}

}  // namespace

void NameGroupedCodeByItsName(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.output != "ranking" || choices.groupings.size() != 1 ||
      !choices.groupings.front().grain.empty()) {
    return;
  }
  const VColumn* grouped = table->Column(choices.groupings.front().column);
  if (grouped == nullptr || grouped->kind != "text") return;
  const VColumn* name = NameOfGrouped(*table, *grouped);
  if (name == nullptr) return;
  choices.groupings.insert(choices.groupings.begin(),
                           Grouping{.column = name->name, .from = "user"});
  road.out.hints.push_back(StrCat(grouped->name, " is shown by its name, ", name->name));
}

}  // namespace ks::answer::internal
