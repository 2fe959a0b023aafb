// "Who was the only swimmer to take longer than 1:54", "name the only racer from Conquest": a
// claim of one asked by a noun for whoever takes part, which no column is headed by. The noun
// says only what the rows are, so the column "who" asks for (Driver, Name, Player) answers,
// listed over the rows the conditions pick; the answer engine answers only when exactly one row
// does. Dropping the noun cannot change that one row: the row the question means meets every
// condition read, so when one row alone meets them it is that row.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_phrasing.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A medalist is whoever took a medal, of any contest.
bool PersonNoun(std::string_view word) {
  return word == "person" || word == "medalist" || word == "medallist" ||
         NamesWhoeverTakesPart(word);
}

// True when the column names a side rather than a person ("Team", "Nation"), which only a noun
// for whoever takes part that a side may be ("competitor", "entrant") asks for.
bool SideColumn(const VColumn& column) {
  static const RE2 kSide(R"(^(?:team|club|nation|country|school|college|university)s?$)");
  return RE2::FullMatch(Words(column.name), kSide);
}

bool SideMayBe(std::string_view word) {
  static const RE2 kEitherNoun(R"((?:competitor|entrant|participant|finisher)s?)");
  return RE2::FullMatch(word, kEitherNoun);
}

// True when the reading holds anything beside conditions on the rows.
bool ReadsBeyondConditions(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return !out.shortcut.empty() || !choices.measures.empty() || !choices.groupings.empty() ||
         !choices.columns.empty() || !choices.chart.empty() || choices.compare || choices.top ||
         choices.sort || choices.row_place || out.wants_rank || out.wants_share ||
         out.wants_change || out.wants_trend || !choices.share_of.empty();
}

bool UserPicksRows(const Choices& choices) {
  return choices.period.has_value() ||
         std::any_of(choices.filters.begin(), choices.filters.end(),
                     [](const Filter& filter) { return filter.from == "user"; });
}

// True when another shown text column is headed as names ("Winner name" beside "Runner-up
// name"): which of them names the one who takes part is not known.
bool OtherNamesColumn(const VTable& table, const VColumn& asked) {
  static const RE2 kNamed(R"((?:^|\s)names?$)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return &column != &asked && column.kind == "text" && !column.hidden &&
           RE2::PartialMatch(Words(column.name), kNamed);
  });
}

// Words that end the noun of a claimed row, where its condition begins ("the only school that",
// "which team to", "the only student on the team").
bool EndsClaimedNoun(std::string_view word) {
  static const RE2 kEnd(
      R"(that|who|which|whom|whose|to|where|when|with|without|in|on|at|from|of|for|by|listed|)"
      R"(is|was|are|were|has|had|have|did|does|ever)");
  return RE2::FullMatch(word, kEnd);
}

// True when the question ends at `at` or goes on with a mark or a word that opens the
// condition of a claimed row.
bool ConditionOpensAt(const Road& road, size_t at) {
  static const RE2 kNext(R"(^\s*([a-z]*))");
  re2::StringPiece next;
  const std::string_view after = std::string_view(road.lowered).substr(at);
  if (!RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kNext, &next)) return false;
  return next.empty() || EndsClaimedNoun({next.data(), next.size()});
}

// Where the noun of the claimed row begins: after the "which" the opening claim was written as,
// or after "the only" inside the question; npos when neither is said.
size_t ClaimedNounAt(const Road& road) {
  static const RE2 kOpening(R"(^(\s*(?:which|what)\s+))");
  static const RE2 kInside(R"((\b(?:the|their|its|his|her)\s+only\s+))");
  re2::StringPiece lead;
  if (road.one_claimed && RE2::PartialMatch(road.lowered, kOpening, &lead)) {
    return road.OffsetOf(lead) + lead.size();
  }
  if (!road.one_claimed && RE2::PartialMatch(road.lowered, kInside, &lead)) {
    return road.OffsetOf(lead) + lead.size();
  }
  return std::string_view::npos;
}

}  // namespace

void TakeNounOfClaimedRow(Road& road) {
  if (!road.out.asserts_one_row) return;
  const size_t from = ClaimedNounAt(road);
  if (from == std::string_view::npos) return;
  const std::string_view text = road.lowered;
  // Up to this many words stand between the claim and its condition ("the only graduate student").
  constexpr int kMostNounWords = 3;
  size_t at = from;
  size_t noun_start = 0, noun_end = 0;
  bool ended = false;
  for (int count = 0; count <= kMostNounWords; ++count) {
    while (at < text.size() && text[at] == ' ') ++at;
    size_t end = at;
    while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
    // A mark or the end of the question ends the noun as a function word does.
    const bool word_ends = end == text.size() || text[end] == ' ' || text[end] == '?' ||
                           text[end] == '.' || text[end] == ',';
    if (end == at || !word_ends) {
      ended =
          end == at && (at == text.size() || text[at] == '?' || text[at] == '.' || text[at] == ',');
      break;
    }
    const std::string_view word = text.substr(at, end - at);
    if (EndsClaimedNoun(word)) {
      ended = true;
      break;
    }
    // Only the last word may be free: a free word before another says more than the rows' noun.
    if (noun_end != 0 || count == kMostNounWords) return;
    if (road.Free(at, end)) {
      // A participle says what the row did ("the only player selected"), which no condition holds.
      if (CountsMany(word) || word == "one" || word.ends_with("ed") || word.ends_with("ing")) {
        return;
      }
      noun_start = at;
      noun_end = end;
    }
    at = end;
  }
  if (!ended || noun_end == 0) return;
  road.Take(noun_start, noun_end);
  road.out.hints.push_back(
      StrCat("“", text.substr(noun_start, noun_end - noun_start), "” names the one row claimed"));
}

void ReadOnlyOneDoer(Road& road, const VTable* table) {
  if (table == nullptr || !road.one_claimed) return;
  Choices& choices = road.out.choices;
  // "the only person listed with the title of Chargé d'affaires": a column grouped by only where
  // a condition keeps it to the one value said names where that value stands.
  std::vector<Grouping> groupings = choices.groupings;
  const bool kept_to_one = std::all_of(groupings.begin(), groupings.end(), [&](const Grouping& g) {
    return g.grain.empty() &&
           std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
             return filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
                    EqualFold(filter.column, g.column);
           });
  });
  if (!kept_to_one) return;
  choices.groupings.clear();
  const bool beyond = ReadsBeyondConditions(road) || !UserPicksRows(choices);
  choices.groupings = groupings;
  if (beyond) return;
  // The claim is written as "which <noun> ..." over the opening; the noun may be led by words
  // a condition was read from ("which gold medalist whose name ...").
  static const RE2 kOpenings[] = {RE2(R"(^\s*(?:which|what)\s+()([a-z]+)\b)"),
                                  RE2(R"(^\s*(?:which|what)\s+([a-z]+\s+)([a-z]+)\b)"),
                                  RE2(R"(^\s*(?:which|what)\s+([a-z]+\s+[a-z]+\s+)([a-z]+)\b)")};
  re2::StringPiece lead, noun;
  const bool found = std::any_of(std::begin(kOpenings), std::end(kOpenings), [&](const RE2& re) {
    return RE2::PartialMatch(road.lowered, re, &lead, &noun) &&
           PersonNoun(std::string_view(noun.data(), noun.size()));
  });
  if (!found) return;
  const std::string_view word(noun.data(), noun.size());
  const size_t start = road.OffsetOf(noun);
  // Words before the noun must have been read as conditions, and the noun must end there: a
  // free word before it, or a word after it that opens no condition, says more than the rows.
  if (!lead.empty() && road.Free(road.OffsetOf(lead), road.OffsetOf(lead) + lead.size())) return;
  if (!lead.empty() && !ConditionOpensAt(road, start + noun.size())) return;
  const bool noun_free = road.Free(start, start + noun.size());
  if (lead.empty() && !noun_free) return;
  const VColumn* asked = ColumnAskedByWho(*table);
  // Names of people may be personal: the noun asks for a person, and the answer's rows are
  // masked for whoever may not see them, as every result is.
  if (asked == nullptr || asked->hidden || OtherNamesColumn(*table, *asked) ||
      (SideColumn(*asked) && !SideMayBe(word))) {
    return;
  }
  // A list of the column the rows are kept to would only say the value again.
  const auto keeps_asked = [&](const Filter& filter) {
    return EqualFold(filter.column, asked->name) && (filter.op == "=" || filter.op == "in");
  };
  if (std::any_of(choices.filters.begin(), choices.filters.end(), keeps_asked)) return;
  if (noun_free) road.Take(start, start + noun.size());
  choices.groupings.clear();
  road.out.group_at.clear();
  choices.columns = {asked->name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.asserts_one_row = true;
  road.out.hints.push_back(StrCat("“", word, "” is whoever ", asked->name,
                                  " names; it is shown for the one row the conditions pick, as "
                                  "“only” says"));
}

}  // namespace ks::answer::internal
