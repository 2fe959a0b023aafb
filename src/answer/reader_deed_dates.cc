// Tables whose every row records one deed by its date: a list of deaths holds a death date on
// each row, so "the people who died" and "on which day did the most people die" say only what
// the rows are, and keep all of them.
#include <re2/re2.h>

#include <string>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the column's words hold `word` as a word of their own.
bool NameHoldsWord(const VColumn& column, std::string_view word) {
  return StrCat(" ", column.words, " ").find(StrCat(" ", word, " ")) != std::string::npos;
}

// The one visible date column named by the noun of dying ("death_date", "date of death"), when
// it is filled on every row; null otherwise.
const VColumn* DeathDateOfEveryRow(const VTable& table) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.personal || column.kind != "date" ||
        !NameHoldsWord(column, "death")) {
      continue;
    }
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found != nullptr && table.rows > 0 && found->filled == table.rows ? found : nullptr;
}

}  // namespace

void TakeVerbOfEveryRowsDeath(Road& road, const VTable* table) {
  static const RE2 kDied(R"(\b(die|died|dies|dead)\b)");
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kDied)) return;
  const VColumn* death = DeathDateOfEveryRow(*table);
  if (death == nullptr) return;
  // "Died in 1992" places its year on the date of death: a period read on another date keeps
  // rows by something else.
  const Choices& choices = road.out.choices;
  if (choices.period) {
    const VColumn* dated = choices.date_column.empty() ? DefaultDate(road.vocab, *table)
                                                       : table->Column(choices.date_column);
    if (dated != death) return;
  }
  const Marks before = road.taken;
  TakeFreeMatches(road, kDied);
  if (road.taken != before) {
    road.out.hints.push_back(
        StrCat("every row of ", table->ref, " has a ", death->name, ": each is a death"));
  }
}

}  // namespace ks::answer::internal
