// "Who was the first commissioner", "who is the last chairman": over a list of people told apart
// by one column of names and kept in an order of their own (numbered one by one from the first,
// or dated by the table's one time column), a noun that the table says nowhere names what the
// people listed were, and the first of them is the one at the start of that order. A noun the
// table holds (a column, a cell) picks some rows or a column, and is read elsewhere; a noun of
// what rows belong to ("team", "country") or of a time or a standing names no one.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/total_rows.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when nothing has been read yet but the question's opening: the noun after the edge word
// is all it says.
bool NothingRead(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return choices.measures.empty() && choices.groupings.empty() && choices.filters.empty() &&
         choices.columns.empty() && !choices.top && !choices.compare && !choices.period &&
         !choices.row_place && choices.share_of.empty() && out.shortcut.empty() &&
         !out.wants_rank && !out.wants_share && !out.wants_change && !out.wants_trend &&
         !out.wants_list;
}

// Nouns after "the first" that name a time, a place on a list or a standing, never a person,
// or a kind of person only some of those listed may be ("the first woman"), which no column
// tells apart.
bool NamesNoPerson(std::string_view word) {
  static const RE2 kNoPerson(
      R"(^(?:one|time|place|position|rank|spot|prize|round|stage|leg|lap|half|quarter|period|)"
      R"(day|week|month|year|season|decade|century|game|match|race|event|episode|entry|row|)"
      R"(name|title|number|date|woman|man|lady|gentleman|girl|boy|female|male|child|kid|)"
      R"(person|foreigner|immigrant|rookie|amateur|professional|veteran|newcomer)$)");
  return IsStopWord(word) || RE2::FullMatch(re2::StringPiece(word.data(), word.size()), kNoPerson);
}

// The shown column numbering the rows from 1 in one unbroken run, headed as a plain number
// ("No.", "#", "Number"); null when there is none or several.
const VColumn* RowNumbers(const VTable& table) {
  static const RE2 kNumberName(R"(^(?:no|nr|num|number|#|)$)");
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return NumbersRowsOneByOne(table, column) && !YearNumber(column) && column.least &&
           column.most && *column.least == 1 && *column.most == static_cast<double>(table.rows) &&
           RE2::FullMatch(Words(column.name), kNumberName);
  });
}

}  // namespace

void ReadFirstOfPeopleListed(Road& road, const VTable* table) {
  if (table == nullptr || road.row_order_asked || !NothingRead(road)) return;
  static const RE2 kAsked(
      R"(^\s*who\s+(?:was|is)\s+the\s+(first|last)\s+([a-z]{3,})\s*[?.!]?\s*$)");
  re2::StringPiece edge;
  re2::StringPiece noun;
  if (!RE2::FullMatch(road.lowered, kAsked, &edge, &noun)) return;
  const std::string_view word(noun.data(), noun.size());
  const size_t edge_at = road.OffsetOf(edge);
  const size_t noun_at = road.OffsetOf(noun);
  const std::string singular = Singular(word);
  if (!road.Free(edge_at, edge_at + edge.size()) || !road.Free(noun_at, noun_at + word.size()) ||
      singular != word || NamesNoPerson(word) || NamesAGroupOfRows(singular) ||
      !SaidNowhereInTable(*table, word)) {
    return;
  }
  // The people are the rows only where one column names each of them; a name written over
  // several lines goes on to a note, which the answer would show as part of the name.
  const std::vector<const VColumn*> names = NameColumns(*table);
  if (names.size() != 1) return;
  const VColumn& label = *names.front();
  const auto over_lines = [](const std::string& sample) {
    return sample.find_first_of("\r\n") != std::string::npos;
  };
  if (label.kind != "text" || label.personal || label.hidden ||
      std::ranges::any_of(label.samples, over_lines) || !TotalRowsSurelyLeftOut(*table)) {
    return;
  }
  const VColumn* ordering = RowNumbers(*table);
  if (ordering == nullptr) ordering = TimeColumn(*table);
  if (ordering == nullptr || ordering == &label) return;
  const bool first = edge == "first";
  road.Take(edge_at, edge_at + edge.size());
  road.Take(noun_at, noun_at + word.size());
  RankByTime(road, label, *ordering, first);
  // One person is asked for: two at the same edge leave it unsaid which of them it was.
  road.out.rows_claimed = 1;
  road.out.hints.push_back(StrCat("“", road.question.substr(noun_at, word.size()),
                                  "” names the people listed by ", label.name, ", the ",
                                  first ? "first" : "last", " by ", ordering->name));
}

}  // namespace ks::answer::internal
