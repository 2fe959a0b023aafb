// The verb of a draft said of a table of draft picks: "how many players were drafted in round
// nine", "which position had the most players taken", "number of players drafted for te
// position". Every row of such a table is a player drafted, so the verb keeps no rows and is let
// go; what is said with it ("in round nine", "by the Hawks") is left to the other readings. A
// table is one of picks where a column is named for the pick ("Pick", "Draft order", "Choice",
// "Selection"), or where a Round stands beside a College or School the players came from. The
// verb is kept where a negation left unread goes before it ("not drafted"), where it says where
// a player came from ("drafted from Duke"), which a column may hold, and where it orders the picks
// ("picked after round 2", "drafted before X"), which the readings of neighbours answer.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/question_words.h"
#include "answer/reader_column_event_verbs.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a visible column has a word of its name opening with one of `openings`.
bool HasColumnWord(const VTable& table, std::initializer_list<std::string_view> openings) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden) return false;
    const std::string name_words = Words(column.name);
    const std::vector<std::string_view> words = Fields(name_words);
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
      return std::any_of(openings.begin(), openings.end(),
                         [&](std::string_view opening) { return word.starts_with(opening); });
    });
  });
}

// True when the table lists the picks of a draft.
bool ListsDraftPicks(const VTable& table) {
  return HasColumnWord(table, {"pick", "draft", "choice", "selection"}) ||
         (HasColumnWord(table, {"round"}) && HasColumnWord(table, {"college", "school"}));
}

}  // namespace

void ReadDraftVerbs(Road& road, const VTable* table) {
  // The word after the verb where it says where a player came from, or the order of the picks
  // ("picked after round 2"), which the readings of neighbours read or decline.
  static const RE2 kVerb(
      R"(\b(drafted|taken|picked|selected|chosen)\b(\s+(?:from|before|after|ahead|behind|next|)"
      R"(right|just|immediately)\b)?)");
  // The question is looked at first: most say no such verb, and the table's names cost more.
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kVerb) || !ListsDraftPicks(*table)) {
    return;
  }
  re2::StringPiece rest(road.lowered), verb, said_after;
  while (RE2::FindAndConsume(&rest, kVerb, &verb, &said_after)) {
    const size_t start = road.OffsetOf(verb);
    const size_t end = start + verb.size();
    // "What college did the last player get drafted from?": once one row's cell is shown, a
    // "from" closing the question names no place of its own; the place is the cell asked. Over
    // many rows ("which school were the most players drafted from") it is left as said.
    static const RE2 kClosingFrom(R"(^\s+(from)\s*[?.!]*\s*$)");
    const Choices& choices = road.out.choices;
    const bool one_cell_shown = choices.row_place && choices.columns.size() == 1 &&
                                choices.measures.empty() && choices.groupings.empty();
    re2::StringPiece closing_from;
    const bool from_closes =
        !said_after.empty() && one_cell_shown &&
        RE2::FullMatch(std::string_view(road.lowered).substr(end), kClosingFrom, &closing_from);
    if ((!said_after.empty() && !from_closes) || !road.Free(start, end) ||
        UnreadNegationBefore(road, start)) {
      continue;
    }
    road.Take(start, end);
    if (from_closes) road.TakeIfFree(closing_from);
    road.out.hints.push_back(
        StrCat("“", road.question.substr(start, end - start), "” holds for every pick listed"));
  }
}

}  // namespace ks::answer::internal
