// "Who is the last winner on this chart", "the first title listed": the file's first or last
// row is read from the file's order, which a list keyed by its one time column may run the other
// way (seasons listed newest first). The time column is noted so that the answer engine answers
// only where the file's row also stands at that edge of the time; where the two rows differ the
// question is unsure which it asks for, and is declined rather than answered with either.
#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// The table's first visible column: a list keyed by a time there ("Year" of a list of winners)
// is ordered by that time, one way or the other; a time further along is of the rows listed
// ("Launched" of a list of ships by name), whose order says nothing of the list's.
const VColumn* FirstShownColumn(const VTable& table) {
  for (const VColumn& column : table.Columns()) {
    if (!column.hidden) return &column;
  }
  return nullptr;
}

}  // namespace

void NoteTimeOfEdgeRow(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  road.out.edge_row_time.clear();
  if (table == nullptr || !choices.row_place || !choices.row_place->column.empty() ||
      (choices.row_place->place != "first" && choices.row_place->place != "last")) {
    return;
  }
  const VColumn* time = TimeColumn(*table);
  if (time != nullptr && time == FirstShownColumn(*table)) road.out.edge_row_time = time->name;
}

}  // namespace ks::answer::internal
