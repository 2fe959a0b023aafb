// File: answer/reader_place_said.h
//
// A finishing place said of the rows a reading already picks: "rider X came in first. his
// points", "which competition came in 2nd position", "the site of a first place finish", "how
// many times did she take first place". The place keeps the rows at it on the table's one place
// column; the rest of the question is read as it was. Also "took place", which says only that
// something happened. Internal to the answer area; pure functions of the road and the table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Takes "took place" ("take place", "takes place") still free before a word that says where or
// when: it says that an event happened, no place in a standing, so a grouping by a column of
// standings that "place" alone gave is let go. A question that otherwise asks for nothing is
// left as it is.
void TakePlaceTakenAsHappening(Road& road, const VTable* table);

// Reads the one finishing place said with a verb ("came in 3rd", "finished first", "placed
// second", "ranked 1st", "won first place", "was in 2nd place") or as a noun ("a first place
// finish") whose words no other step took, as a condition on the table's one place column: a
// number column of places (1, 2, 3) or a text column of ordinals ("1st", "2nd") holding that
// cell. The reading must already ask for something other than the place. Left as read: two
// places said, a place column of another kind or beside a second one, a place its blank cells
// may stand for (medal places left empty), a word of the file's order ("listed"), and a reading
// already keeping, ranking or asking for the place.
void ReadPlaceSaidAsCondition(Road& road, const VTable* table);

// "Mike Lee came in 3rd place, but who came in first?": a place stated of one row, then a
// question of its own, which is the part to read. The question as typed from its first word;
// nullopt when there is no such statement, the statement itself asks, or the question points
// back at the row stated ("his points", "who finished next", "that year").
std::optional<std::string> QuestionAfterGivenPlace(std::string_view question);

}  // namespace ks::answer::internal
